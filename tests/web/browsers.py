"""What the page's tests in real browsers share: a server for the page and the tests' own pages,
and the browsers that open them.

The server is the page's own (scripts/serve_web.py), with its headers, serving several folders:
build/web at /, as users get it, and the tests' pages beside it under their own paths, so that
they are of the same origin and cross-origin isolated as the page is, while build/web keeps the
page's static files alone.

A test page tells how it went in `window.testOutcome`: {finished, passed, failed, failures: [text],
notes: [text]}, finished once it is done; `finished` false while it runs.

Chromium is driven through Selenium and its ChromeDriver, Firefox ESR through Puppeteer over
WebDriver BiDi (firefox.mjs beside this file, which prints the same outcome as JSON), WebKitGTK
through Selenium and WebKitWebDriver, which drives its MiniBrowser at its default settings on an
X display (an Xvfb of its own where there is none).
"""
import contextlib
import functools
import http.server
import json
import os
import pathlib
import posixpath
import runpy
import shutil
import subprocess
import threading
import time
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def _page_handler():
    return runpy.run_path(str(ROOT / "scripts" / "serve_web.py"))["PageHandler"]


class MountedHandler(_page_handler()):
    """The page's handler over several folders: the longest path prefix that matches picks one.
    While the server's `stalled` is set it answers nothing, as a network that hangs."""

    def __init__(self, *args, mounts, **kwargs):
        self.mounts = mounts
        super().__init__(*args, directory=str(mounts["/"]), **kwargs)

    def do_GET(self):
        stalled = getattr(self.server, "stalled", None)
        if stalled is not None and stalled.is_set():
            time.sleep(60)
            return
        super().do_GET()

    def translate_path(self, path):
        path = urllib.parse.unquote(urllib.parse.urlsplit(path).path)
        prefix = max((p for p in self.mounts if path.startswith(p) or path == p.rstrip("/")), key=len)
        # normpath takes out every "..", so that the path stays inside the folder.
        rest = posixpath.normpath("/" + path[len(prefix):]).lstrip("/")
        return str(pathlib.Path(self.mounts[prefix], rest))


@contextlib.contextmanager
def serving(mounts, stalled=None):
    """Serves `mounts` ({"/": folder, "/tests/": folder, ...}) on a free port of 127.0.0.1; yields
    the server's address, "http://127.0.0.1:PORT". While the threading.Event `stalled` is set, the
    server takes requests and answers none."""
    if "/" not in mounts:
        raise ValueError("a folder must be served at /")
    for folder in mounts.values():
        if not pathlib.Path(folder).is_dir():
            raise FileNotFoundError(f"no folder {folder} to serve")
    handler = functools.partial(MountedHandler, mounts=mounts)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.verbose = bool(os.environ.get("SORT_SOURCES_SERVER_LOG"))
    server.stalled = stalled
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_port}"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


def page_mounts(page_folder, **more):
    """build/web at / and this folder, the tests' pages, at /tests/; `more` adds NAME=folder at /NAME/."""
    mounts = {"/": pathlib.Path(page_folder), "/tests/": HERE}
    mounts.update({f"/{name}/": pathlib.Path(folder) for name, folder in more.items()})
    return mounts


CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


@contextlib.contextmanager
def chromium(language=None, prefs=None, flags=()):
    """A fresh headless Chromium driven by Selenium, with a profile of its own.

    language   the browser's preferred language ("ja"), as navigator.language says it
    prefs      more of the profile's preferences ({"webkit.webprefs.minimum_font_size": 20})
    flags      more command-line switches ("--force-dark-mode")
    """
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                 "--no-first-run", "--disable-sync", *flags):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to start as root
    profile = dict(prefs or {})
    if language:
        options.add_argument(f"--lang={language}")
        profile["intl.accept_languages"] = language
    if profile:
        options.add_experimental_option("prefs", profile)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
    try:
        yield driver
    finally:
        driver.quit()


WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


@contextlib.contextmanager
def x_display():
    """An X display for a browser that needs one: the one there is, else an Xvfb of its own, whose
    number it tells itself (so that tests run side by side never take the same)."""
    if os.environ.get("DISPLAY"):
        yield os.environ["DISPLAY"]
        return
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as told:
        number = told.readline().strip()
    try:
        if not number:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = f":{number}"
        yield os.environ["DISPLAY"]
    finally:
        os.environ.pop("DISPLAY", None)
        server.terminate()
        server.wait()


@contextlib.contextmanager
def webkitgtk():
    """A fresh WebKitGTK MiniBrowser under automation (a profile of its own, the engine's default
    settings) driven by Selenium, on an X display of its own where there is none."""
    from selenium import webdriver

    with x_display(), _webkitgtk_driver(webdriver) as driver:
        yield driver


@contextlib.contextmanager
def _webkitgtk_driver(webdriver):
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    driver = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, options=options)
    try:
        yield driver
    finally:
        driver.quit()


def wait_for_outcome(driver, url, timeout):
    """Opens the test page at `url` in a Selenium driver and waits until it says it has finished."""
    driver.get(url)
    deadline = time.monotonic() + timeout
    while True:
        # As JSON text: the driver's own conversion of objects fails on long texts.
        outcome = json.loads(driver.execute_script("return JSON.stringify(window.testOutcome || null)"))
        if outcome and outcome.get("finished"):
            return outcome
        if time.monotonic() > deadline:
            return timed_out(outcome, timeout)
        time.sleep(0.2)


def timed_out(outcome, timeout):
    outcome = dict(outcome or {})
    outcome["finished"] = False
    outcome.setdefault("failures", []).append(f"the test page did not finish within {timeout} seconds")
    return outcome


def node_modules():
    """Where npm installed the tests' packages (tests/web/package.json): SORT_SOURCES_NODE_MODULES, or
    beside this file."""
    return pathlib.Path(os.environ.get("SORT_SOURCES_NODE_MODULES", HERE / "node_modules"))


def firefox_outcome(url, timeout, language=None):
    """Opens the test page at `url` in a fresh headless Firefox ESR, through firefox.mjs, and waits
    until it says it has finished."""
    node = shutil.which("node") or "node"
    command = [node, str(HERE / "firefox.mjs"), url, "--timeout", str(timeout)]
    if language:
        command += ["--language", language]
    environment = dict(os.environ, SORT_SOURCES_NODE_MODULES=str(node_modules()))
    try:
        done = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=timeout + 60)
    except subprocess.TimeoutExpired:
        return timed_out(None, timeout)
    lines = done.stdout.strip().splitlines()
    try:
        return json.loads(lines[-1])
    except (IndexError, json.JSONDecodeError):
        return {"finished": False, "failures": [f"firefox.mjs ended with {done.returncode}: {done.stderr.strip()}"]}
