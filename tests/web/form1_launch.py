"""What the tests of Form1 drive: the page, served as users get it, and a fresh headless Chromium
or WebKitGTK; both from the page tests' shared launcher (browsers.py)."""
import contextlib
import pathlib

import browsers

ROOT = browsers.ROOT


@contextlib.contextmanager
def serving(folder, stalled=None):
    """Serves the page's folder with the page's own headers on a free port; yields its address,
    "http://127.0.0.1:PORT/". While the threading.Event `stalled` is set, it answers nothing."""
    if not (pathlib.Path(folder) / "sort-engine.wasm").is_file():
        raise FileNotFoundError(f"{folder} holds no page built with scripts/build-web.sh")
    with browsers.serving(browsers.page_mounts(folder), stalled) as address:
        yield address + "/"


chromium = browsers.chromium
webkitgtk = browsers.webkitgtk
