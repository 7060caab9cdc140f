"""The page's .zip as whoever hosts it gets it: unpacked, served by a plain static server that sends
no header of its own, opened in a fresh headless Chromium, which reloads it once through its
service worker; then a glossary chosen and sorted as a user does, and the sorted file downloaded.

    python3 page_zip_sorts.py SortSources-VERSION-web.zip VERSION
"""
import contextlib
import functools
import http.server
import json
import pathlib
import sys
import tempfile
import threading
import time
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "web"))
import browsers  # noqa: E402  (the page tests' one launcher of Chromium)

from selenium.webdriver.common.by import By  # noqa: E402

GLOSSARY = b"a\tone\r\nabc\tthree\r\nno tab\r\nab\ttwo\r\n"
SORTED = b"abc\tthree\r\nab\ttwo\r\na\tone\r\nno tab\r\n"
# Names and lines stand apart from the sentence around them, between U+2068 and U+2069.
QUESTION = "No tab is found in the line [\u2068no tab\u2069] which can not be descended. Continue or not?"
SAVED = "\u2068glossary_sorted.txt\u2069 was successfully sorted and saved."
TIMEOUT = 60


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


@contextlib.contextmanager
def plain_server(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=str(folder)))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_port}/"
    finally:
        server.shutdown()
        server.server_close()


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while not (seen := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {TIMEOUT} s in vain until {what}")
        time.sleep(0.1)
    return seen


def message(driver):
    box = wait_until(lambda: driver.execute_script("return document.querySelector('dialog.message-box[open]')"),
                     "a message box opens")
    return box, box.find_element(By.CLASS_NAME, "message-text").get_property("textContent")


def answer_ok(driver, expected):
    box, text = message(driver)
    if text != expected:
        raise AssertionError(f"the page said {text!r} where it should say {expected!r}")
    [ok] = [each for each in box.find_elements(By.TAG_NAME, "button") if each.text == "OK"]
    ok.click()
    wait_until(lambda: driver.execute_script("return document.querySelector('dialog.message-box[open]')") != box,
               "the message box closes at OK")


def main(archive, version):
    with tempfile.TemporaryDirectory(prefix="page-zip-") as scratch:
        scratch = pathlib.Path(scratch)
        page, files, downloads = scratch / "page", scratch / "files", scratch / "downloads"
        for folder in (files, downloads):
            folder.mkdir()
        with zipfile.ZipFile(archive) as zipped:
            zipped.extractall(page)
        if not (page / "LICENSE.txt").is_file():
            raise AssertionError("the page's .zip carries no LICENSE.txt")
        manifest = json.loads((page / "manifest.webmanifest").read_text())
        if manifest.get("version") != version:
            raise AssertionError(f"the page's manifest names version {manifest.get('version')!r}, not {version}")
        glossary = files / "glossary.txt"
        glossary.write_bytes(GLOSSARY)
        with plain_server(page) as address, browsers.chromium() as driver:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
            driver.get(address)
            # The first visit installs the service worker, which makes the page isolated on the reload.
            wait_until(lambda: driver.execute_script(
                "return window.crossOriginIsolated && document.activeElement && document.activeElement.id === 'Text1'"),
                "the page has reloaded itself cross-origin isolated, with the focus in Text1")
            print("served without headers, the page reloaded itself isolated")
            caches = wait_until(lambda: driver.execute_async_script(
                "const done = arguments[arguments.length - 1]; caches.keys().then(done, () => done([]));"),
                "the page keeps an offline copy")
            # One build as a whole: the version, then a digest of the build's files.
            if len(caches) != 1 or not caches[0].startswith(f"sort-sources-{version}-"):
                raise AssertionError(f"the page's offline copy is named {caches}, not sort-sources-{version}-BUILD")
            driver.find_element(By.ID, "CommonDialog1").send_keys(str(glossary))
            driver.find_element(By.ID, "Command2").click()
            answer_ok(driver, QUESTION)
            answer_ok(driver, SAVED)
            sorted_file = downloads / "glossary_sorted.txt"
            wait_until(lambda: sorted_file.is_file() and not any(downloads.glob("*.crdownload")),
                       "glossary_sorted.txt is downloaded")
            if sorted_file.read_bytes() != SORTED:
                raise AssertionError(f"the downloaded file holds {sorted_file.read_bytes()!r}, not {SORTED!r}")
            print("and sorted a glossary into the downloaded glossary_sorted.txt")


if __name__ == "__main__":
    main(*sys.argv[1:])
