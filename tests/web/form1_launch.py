"""Starts what the tests of Form1 in Chromium drive: the page's own server and a fresh headless
Chromium through Selenium and the system's ChromeDriver.

Kept to these two calls, so that the page tests' shared launcher can take their place.
"""
import contextlib
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


@contextlib.contextmanager
def serving(folder):
    """Serves the page's folder with scripts/serve_web.py, with the headers it sends, on a free port;
    yields its address, "http://127.0.0.1:PORT/"."""
    if not (pathlib.Path(folder) / "sort-engine.wasm").is_file():
        raise FileNotFoundError(f"{folder} holds no page built with scripts/build-web.sh")
    server = subprocess.Popen(
        [sys.executable, str(ROOT / "scripts" / "serve_web.py"), str(folder), "--port", "0", "--quiet"],
        stdout=subprocess.PIPE, text=True)
    try:
        said = server.stdout.readline()  # "Serving the page at http://127.0.0.1:PORT/"
        if " at " not in said:
            raise RuntimeError(f"the page's server did not start: {said!r}")
        yield said.split(" at ", 1)[1].strip()
    finally:
        server.terminate()
        server.wait(timeout=10)
        server.stdout.close()


@contextlib.contextmanager
def chromium(language=None, prefs=None, flags=()):
    """A fresh headless Chromium with a profile of its own.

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
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
    try:
        yield driver
    finally:
        driver.quit()
