"""What the tests of Form1 in Chromium and WebKitGTK do as a user does, and read as a user sees it.

A test case gets a fresh browser (its own profile, so its own origin-private file system), a
temporary folder for the files it chooses and one for what the browser downloads, and the page
opened and focused as a user finds it. SORT_SOURCES_BROWSER=webkitgtk runs the cases in WebKitGTK
(on an X display), whose browser under automation saves no download: there the file handed over
is read from what the page gave the browser to download.
"""
import base64
import contextlib
import os
import pathlib
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import form1_launch

PAGE = pathlib.Path(os.environ.get("SORT_SOURCES_WEB_PAGE", form1_launch.ROOT / "build" / "web"))
BROWSER = os.environ.get("SORT_SOURCES_BROWSER", "chromium")
TIMEOUT = 30  # seconds for anything the page does after a user's action
# Wide enough that Form1 is laid out as designed, not flowing within a narrow view.
WINDOW_SIZE = (1024, 768)

# A picker that answers as a user would: with the file the test put into a file input of its own
# (a real file from the test's folder), or dismissed. It records what Browse asked for.
FAKE_PICKER = """
const input = document.createElement('input');
input.type = 'file';
input.id = 'testPickerFile';
input.hidden = true;
document.body.append(input);
window.pickerAnswer = 'choose';
window.pickerCalls = [];
window.pickerHandles = [];
window.showOpenFilePicker = async (options) => {
  window.pickerCalls.push({
    types: options.types,
    excludeAcceptAllOption: options.excludeAcceptAllOption,
    multiple: options.multiple,
    startsInTheFileChosenLast: options.startIn !== undefined && options.startIn === window.pickerHandles.at(-1),
  });
  if (window.pickerAnswer === 'dismiss') throw new DOMException('The user aborted a request.', 'AbortError');
  const file = input.files[0];
  const handle = { kind: 'file', name: file.name, getFile: async () => file };
  window.pickerHandles.push(handle);
  return [handle];
};
"""

# Drops the file of the test's own file input onto the element `arguments[0]`, as a file manager
# drops it; returns what the page told the browser: the drop effect while the file was dragged
# over it, whether it takes the drop, and whether the browser would open the file in its place.
DROP = """
const [target] = arguments;
const data = new DataTransfer();
data.items.add(document.getElementById('testDropFile').files[0]);
// A DataTransfer made by a script keeps no drop effect: this one keeps what the page asks for.
let effect = 'none';
Object.defineProperty(data, 'dropEffect', { get: () => effect, set: (value) => { effect = value; } });
const options = { bubbles: true, cancelable: true, composed: true, dataTransfer: data };
target.dispatchEvent(new DragEvent('dragenter', options));
const over = new DragEvent('dragover', options);
target.dispatchEvent(over);
const asked = { dropEffect: effect, taken: over.defaultPrevented };
const drop = new DragEvent('drop', options);
target.dispatchEvent(drop);
asked.openedInPlace = !drop.defaultPrevented;
return asked;
"""

# Where the browser saves no download: each file the page hands over, by name, as the page's link
# names it, read from the Blob behind the link.
CATCH_DOWNLOADS = """
window.testDownloads = {};
const blobs = new Map();
const made = URL.createObjectURL;
URL.createObjectURL = (blob) => {
  const address = made.call(URL, blob);
  blobs.set(address, blob);
  return address;
};
const click = HTMLAnchorElement.prototype.click;
HTMLAnchorElement.prototype.click = function () {
  const blob = blobs.get(this.href);
  if (this.download && blob) {
    const name = this.download;
    testDownloads[name] = null;
    blob.arrayBuffer().then((bytes) => {
      let text = '';
      for (const byte of new Uint8Array(bytes)) text += String.fromCharCode(byte);
      testDownloads[name] = btoa(text);
    });
    return;
  }
  click.call(this);
};
"""

STORED_NAMES = """
const done = arguments[arguments.length - 1];
(async () => {
  if (typeof navigator.storage?.getDirectory !== 'function') return [];  // no storage, nothing kept
  const names = [];
  for await (const name of (await navigator.storage.getDirectory()).keys()) names.push(name);
  return names.sort();
})().then(done, (failure) => done(`no storage: ${failure}`));
"""


def without_isolates(text):
    """A message's text as it reads: the isolates that keep each name and line apart from the
    sentence around it (U+2068 ... U+2069) are not seen."""
    return text.replace("\u2068", "").replace("\u2069", "")


class PageTestCase(unittest.TestCase):
    """One case: a fresh Chromium on the page, with a folder of files and one of downloads."""

    language = None  # the browser's preferred language
    prefs = None
    flags = ()

    @classmethod
    def page_folder(cls):
        """The page the class serves: the one built."""
        return PAGE

    @classmethod
    def setUpClass(cls):
        cls._server = contextlib.ExitStack()
        cls.stalled = threading.Event()  # set: the server answers nothing, as a network that hangs
        cls.address = cls._server.enter_context(form1_launch.serving(cls.page_folder(), cls.stalled))

    @classmethod
    def tearDownClass(cls):
        cls._server.close()

    def setUp(self):
        cleanup = contextlib.ExitStack()
        self.addCleanup(cleanup.close)
        self.folder = pathlib.Path(cleanup.enter_context(tempfile.TemporaryDirectory(prefix="form1-files-")))
        self.downloads = pathlib.Path(cleanup.enter_context(tempfile.TemporaryDirectory(prefix="form1-downloads-")))
        if BROWSER == "webkitgtk":
            self.driver = cleanup.enter_context(form1_launch.webkitgtk())
        else:
            self.driver = cleanup.enter_context(
                form1_launch.chromium(language=self.language, prefs=self.prefs, flags=self.flags))
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                        {"behavior": "allow", "downloadPath": str(self.downloads)})
        self.driver.set_window_size(*WINDOW_SIZE)
        self.open_page()

    def open_page(self):
        self.driver.get(self.address)
        self.wait_until(lambda: self.script("return document.activeElement.id") == "Text1", "Text1 has the focus")
        if BROWSER == "webkitgtk":
            self.script(CATCH_DOWNLOADS)

    # What the test does.

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def shift_tab(self):
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()

    def write_file(self, name, data):
        path = self.folder / name
        path.write_bytes(data)
        return path

    def choose_in_file_input(self, path):
        """Chooses the file as Browse's file input chooses it where the browser has no picker."""
        self.element("CommonDialog1").send_keys(str(path))

    def use_fake_picker(self):
        self.script(FAKE_PICKER)

    def answer_picker_with(self, path):
        self.element("testPickerFile").send_keys(str(path))

    def drop(self, path, on="Label1"):
        self.script("const input = document.createElement('input'); input.type = 'file'; input.id = 'testDropFile';"
                    "input.hidden = true; document.body.append(input);")
        self.element("testDropFile").send_keys(str(path))
        return self.script(DROP, self.element(on))

    def sort(self):
        self.element("Command2").click()

    def answer(self, button):
        """Presses the open message box's button of that text."""
        box = self.message_box()
        [pressed] = [each for each in box.find_elements(By.TAG_NAME, "button") if each.text == button]
        pressed.click()
        self.wait_until(lambda: self.script("return document.querySelector('dialog.message-box[open]')") != box,
                        f"the box closes at {button}")

    def sort_answering_ok(self, questions, saved):
        """Presses Sort, answers OK to each of `questions` in turn, then to the message `saved`."""
        self.sort()
        for question in questions:
            self.assertEqual(self.message()["text"], question)
            self.answer("OK")
        self.assertEqual(self.message()["text"], saved)
        self.answer("OK")

    def stored_names(self):
        """The entries of the page's origin-private file system."""
        return self.driver.execute_async_script(STORED_NAMES)

    # What the test sees.

    def wait_until(self, condition, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            seen = condition()
            if seen:
                return seen
            if time.monotonic() > deadline:
                self.fail(f"waited {timeout} s in vain until {what}")
            time.sleep(0.05)

    def message_box(self):
        """The open message box, once there is one."""
        return self.wait_until(lambda: self.script("return document.querySelector('dialog.message-box[open]')"),
                               "a message box opens")

    def message(self):
        """The open message box: its caption, its text and its buttons, as they are shown."""
        box = self.message_box()
        return {
            "caption": box.find_element(By.CLASS_NAME, "caption").text,
            "text": box.find_element(By.CLASS_NAME, "message-text").get_property("textContent"),
            "buttons": [each.text for each in box.find_elements(By.TAG_NAME, "button")],
        }

    def open_dialogs(self):
        return self.script("return document.querySelectorAll('dialog[open]').length")

    def sort_has_returned(self):
        """Form1 takes input again: the sort is over, and no window is over Form1."""
        self.wait_until(lambda: self.script(
            "const form = document.getElementById('Form1');"
            "return form !== null && !form.hasAttribute('aria-busy') && document.querySelector('dialog[open]') === null"),
            "the sort has returned to Form1")

    def has_ended(self):
        return self.script(
            "const said = document.getElementById('ended');"
            "return document.getElementById('Form1Window') === null && !said.hidden && said.innerText")

    def downloaded(self, name):
        """The bytes of the file the browser downloaded under `name`, once it is complete."""
        if BROWSER == "webkitgtk":
            caught = self.wait_until(lambda: self.script("return window.testDownloads[arguments[0]]", name),
                                     f"{name} is handed over")
            return base64.b64decode(caught)
        path = self.downloads / name
        self.wait_until(lambda: path.is_file() and not any(self.downloads.glob("*.crdownload")),
                        f"{name} is downloaded")
        return path.read_bytes()

    def assert_nothing_downloaded(self):
        time.sleep(1)  # a download the page started would have begun by then
        if BROWSER == "webkitgtk":
            self.assertEqual(self.script("return Object.keys(window.testDownloads ?? {})"), [])
        self.assertEqual([each.name for each in self.downloads.iterdir()], [])
