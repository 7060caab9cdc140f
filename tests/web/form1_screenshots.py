#!/usr/bin/python3
"""Takes pictures of Form1 for a person to look at (no test): in Chromium at 100 %, on a screen of
twice the resolution, at 200 % zoom, in dark mode, with a 20 px minimum font size and on a phone's
390 x 844 touch screen, in a Japanese browser; in WebKitGTK at 100 %, in the view 200 % leaves, in
dark mode and in a view of 390 x 844; each as the page opens, with a question open and with the progress
window open. Firefox's: form1_firefox_screenshots.mjs.

usage: form1_screenshots.py FOLDER [--page build/web]
"""
import argparse
import contextlib
import os
import pathlib
import sys
import tempfile
import time

from selenium.webdriver.common.by import By

import form1_launch
from form1_test import write_long_glossary

# 1024 x 768 CSS pixels; at 200 % zoom the page has half as many, each two device pixels wide.
LOOKS = {
    "100": {"metrics": (1024, 768, 1)},
    "scale-2": {"metrics": (1024, 768, 2)},
    "zoom-200": {"metrics": (512, 384, 2)},
    "dark": {"metrics": (1024, 768, 1), "flags": ("--force-dark-mode",), "dark": True},
    "min-font-20": {"metrics": (1024, 768, 1), "prefs": {"webkit.webprefs.minimum_font_size": 20}},
    "phone": {"metrics": (390, 844, 3), "mobile": True},
}

# WebKitGTK's driver sets no zoom, no colour scheme and no language: 200 % is the view it leaves
# the page in CSS pixels (half the window's width and height), the dark look is GTK's dark theme,
# which WebKit takes as the system's, and the language is the locale's.
JAPANESE = {"LANG": "ja_JP.UTF-8", "LANGUAGE": "ja"}
WEBKIT_LOOKS = {
    "100": {"window": (1024, 768), "environment": JAPANESE},
    "zoom-200": {"window": (512, 384), "environment": JAPANESE},
    "dark": {"window": (1024, 768), "environment": {**JAPANESE, "GTK_THEME": "Adwaita:dark"}},
    "phone": {"window": (390, 844), "environment": JAPANESE},
}

QUESTION_LINE = "日本語の行にはタブがないので、並べ替えられません"


def wait_for(driver, script, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not driver.execute_script(script):
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(0.05)


def shoot(driver, path):
    time.sleep(0.3)  # the last frame is drawn
    path.write_bytes(driver.get_screenshot_as_png())
    print(path)


def pictures(address, folder, files, name, look, long_glossary):
    with form1_launch.chromium(language="ja", prefs=look.get("prefs"), flags=look.get("flags", ())) as driver:
        width, height, scale = look["metrics"]
        mobile = look.get("mobile", False)
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        if mobile:
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if look.get("dark"):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        driver.get(address)
        wait_for(driver, "return document.activeElement.id === 'Text1'", "Text1 has the focus")
        shoot(driver, folder / f"form1-chromium-{name}.png")
        sort_and_shoot(driver, folder, files, f"chromium-{name}", long_glossary)


def webkit_pictures(address, folder, files, name, look, long_glossary):
    saved = {key: os.environ.get(key) for key in look.get("environment", {})}
    os.environ.update(look.get("environment", {}))
    try:
        with form1_launch.webkitgtk() as driver:
            driver.set_window_size(*look["window"])
            driver.get(address)
            wait_for(driver, "return document.activeElement.id === 'Text1'", "Text1 has the focus")
            shoot(driver, folder / f"form1-webkitgtk-{name}.png")
            sort_and_shoot(driver, folder, files, f"webkitgtk-{name}", long_glossary)
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value


def sort_and_shoot(driver, folder, files, name, long_glossary):
    """A question, then the progress window, each pictured."""
    glossary = files / "日本語の用語集.txt"
    glossary.write_bytes(f"{QUESTION_LINE}\r\n語\t訳\r\n".encode("cp932"))
    driver.find_element(By.ID, "CommonDialog1").send_keys(str(glossary))
    driver.execute_script("document.getElementById('Command2').click()")
    wait_for(driver, "return document.querySelector('dialog.message-box[open]') !== null", "a question")
    shoot(driver, folder / f"question-{name}.png")
    driver.execute_script("document.querySelector('dialog.message-box[open] button:last-child').click()")
    wait_for(driver, "return !document.getElementById('Form1').hasAttribute('aria-busy')", "the sort stops")

    driver.find_element(By.ID, "CommonDialog1").send_keys(str(long_glossary))
    driver.execute_script("document.getElementById('Command2').click()")
    wait_for(driver, "return document.getElementById('progressWindow').open", "the progress window")
    shoot(driver, folder / f"progress-{name}.png")
    driver.execute_script("document.getElementById('progressCancel').click()")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--page", type=pathlib.Path, default=form1_launch.ROOT / "build" / "web")
    arguments = parser.parse_args()
    arguments.folder.mkdir(parents=True, exist_ok=True)
    with contextlib.ExitStack() as stack:
        files = pathlib.Path(stack.enter_context(tempfile.TemporaryDirectory(prefix="form1-shots-")))
        long_glossary = write_long_glossary(files / "長い用語集.txt", size=256 << 20)
        address = stack.enter_context(form1_launch.serving(arguments.page))
        for name, look in LOOKS.items():
            pictures(address, arguments.folder, files, name, look, long_glossary)
        for name, look in WEBKIT_LOOKS.items():
            webkit_pictures(address, arguments.folder, files, name, look, long_glossary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
