#!/usr/bin/python3
"""Takes pictures of Form1 in Chromium for a person to look at (no test): at 100 %, on a screen of
twice the resolution, at 200 % zoom, in dark mode and with a 20 px minimum font size; each as the
page opens, with a question open and with the progress window open, in a Japanese browser.

usage: form1_screenshots.py FOLDER [--page build/web]
"""
import argparse
import contextlib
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
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
        if look.get("dark"):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        driver.get(address)
        wait_for(driver, "return document.activeElement.id === 'Text1'", "Text1 has the focus")
        shoot(driver, folder / f"form1-{name}.png")

        glossary = files / "日本語の用語集.txt"
        glossary.write_bytes(f"{QUESTION_LINE}\r\n語\t訳\r\n".encode("cp932"))
        driver.find_element(By.ID, "CommonDialog1").send_keys(str(glossary))
        driver.find_element(By.ID, "Command2").click()
        wait_for(driver, "return document.querySelector('dialog.message-box[open]') !== null", "a question")
        shoot(driver, folder / f"question-{name}.png")
        driver.execute_script("document.querySelector('dialog.message-box[open] button:last-child').click()")
        wait_for(driver, "return !document.getElementById('Form1').hasAttribute('aria-busy')", "the sort stops")

        driver.find_element(By.ID, "CommonDialog1").send_keys(str(long_glossary))
        driver.find_element(By.ID, "Command2").click()
        wait_for(driver, "return document.getElementById('progressWindow').open", "the progress window")
        shoot(driver, folder / f"progress-{name}.png")
        driver.find_element(By.ID, "progressCancel").click()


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
    return 0


if __name__ == "__main__":
    sys.exit(main())
