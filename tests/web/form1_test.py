"""Form1 of the browser page in Chromium and WebKitGTK (form1_page.py says how), as a user meets it: its layout and keys, choosing a file,
the questions and messages of a sort, the progress window, the downloaded file and the page's storage.
"""
import json
import os
import pathlib
import shutil
import tempfile
import time
import unittest
import urllib.request

from selenium.webdriver.common.keys import Keys

from form1_page import BROWSER, PAGE, TIMEOUT, PageTestCase, without_isolates

CAPTION = "Sort sorces in descending order"
LABEL = ("Enter the full path to the text file to sort in descending order of the number of source word, phrase or "
         "sentence characters:")
INVITATION = "Enter or browse a file name to sort"
ENDED = "Sort Sources has ended. Reload the page to start it again."
CHOOSE_FIRST = "No file has been chosen yet. Press Browse to choose the text file to sort, or drop it onto this page."

# A glossary whose lines come out in another order, with lines that begin with a TAB or have none.
GLOSSARY = (b"a\tone\r\n"
            b"abc\tthree\r\n"
            b"\tbegins with a tab\r\n"
            b"no tab first\r\n"
            b"ab\ttwo\r\n"
            b"no tab second\r\n")
GLOSSARY_SORTED = (b"abc\tthree\r\n"
                   b"ab\ttwo\r\n"
                   b"a\tone\r\n"
                   b"\tbegins with a tab\r\n"
                   b"no tab first\r\n"
                   b"no tab second\r\n")


def isolated(text):
    """A name or a line as every message shows it, set apart from the sentence around it."""
    return "\u2068" + text + "\u2069"


def question(line):
    return f"No tab is found in the line [{isolated(line)}] which can not be descended. Continue or not?"


GLOSSARY_QUESTIONS = [question("no tab first"), question("no tab second")]
SORTED_AND_SAVED = isolated("glossary_sorted.txt") + " was successfully sorted and saved."

# Each control of the design in twips (1/1440 inch): at 100 %, a CSS pixel is 15 twips.
DESIGN = {
    "Label1": (240, 120, 9735, 375),
    "Text1": (120, 600, 9495, 420),
    "Command1": (9720, 720, 855, 300),
    "Command2": (7320, 1200, 855, 300),
    "Command3": (8400, 1200, 855, 300),
}
CLIENT_AREA = (10710, 1635)
TWIPS_PER_PIXEL = 15

BOXES = """
const area = document.getElementById('Form1').getBoundingClientRect();
const boxes = { Form1: [0, 0, area.width, area.height] };
for (const id of arguments[0]) {
  const box = document.getElementById(id).getBoundingClientRect();
  boxes[id] = [box.left - area.left, box.top - area.top, box.width, box.height];
}
return boxes;
"""

# Where each control's text lies, against its own box: a text that does not fit shows outside it.
TEXT_OUTSIDE_ITS_BOX = """
const outside = {};
for (const id of ['Label1', 'Command1', 'Command2', 'Command3']) {
  const control = document.getElementById(id);
  const box = control.getBoundingClientRect();
  const range = document.createRange();
  range.selectNodeContents(control);
  const text = range.getBoundingClientRect();
  if (text.left < box.left - 0.5 || text.right > box.right + 0.5 || text.top < box.top - 0.5 || text.bottom > box.bottom + 0.5) {
    outside[id] = [text.left, text.top, text.right, text.bottom, 'in', box.left, box.top, box.right, box.bottom];
  }
}
return outside;
"""


class Form1AsDesigned(PageTestCase):
    def test_the_client_area_and_every_control_are_placed_as_designed_at_100_percent(self):
        boxes = self.script(BOXES, list(DESIGN))
        expected = {"Form1": (0, 0, CLIENT_AREA[0] / TWIPS_PER_PIXEL, CLIENT_AREA[1] / TWIPS_PER_PIXEL)}
        expected.update({name: tuple(twips / TWIPS_PER_PIXEL for twips in box) for name, box in DESIGN.items()})
        self.assertEqual(expected["Form1"], (0, 0, 714, 109))
        for name, box in expected.items():
            with self.subTest(control=name):
                for seen, designed in zip(boxes[name], box):
                    self.assertAlmostEqual(seen, designed, delta=0.5, msg=f"{name} is at {boxes[name]}, not {box}")

    def test_the_window_shows_the_design_texts(self):
        self.assertEqual(self.driver.title, CAPTION)
        self.assertEqual(self.element("Form1Caption").text, CAPTION)
        self.assertEqual(self.element("Label1").text, LABEL)
        self.assertEqual(self.element("Text1").get_property("value"), INVITATION)
        self.assertEqual([self.element(id).text for id in ("Command1", "Command2", "Command3")],
                         ["Browse", "Sort", "Cancel"])

    def test_every_text_fits_its_control(self):
        self.assertEqual(self.script(TEXT_OUTSIDE_ITS_BOX), {})

    def test_text1_has_the_focus_at_start_with_its_invitation_selected(self):
        selection = self.script("const text = document.getElementById('Text1');"
                                "return [document.activeElement.id, text.selectionStart, text.selectionEnd];")
        self.assertEqual(selection, ["Text1", 0, len(INVITATION)])
        self.keys("list.txt")
        self.assertEqual(self.element("Text1").get_property("value"), "list.txt")

    def test_tab_moves_through_text1_browse_sort_cancel_and_shift_tab_back(self):
        order = ["Text1", "Command1", "Command2", "Command3"]
        forward = ["Text1"]
        for _ in order[1:]:
            self.keys(Keys.TAB)
            forward.append(self.script("return document.activeElement.id"))
        self.assertEqual(forward, order)
        backward = []
        for _ in order[1:]:
            self.shift_tab()
            backward.append(self.script("return document.activeElement.id"))
        self.assertEqual(backward, ["Command2", "Command1", "Text1"])
        # Tab into Text1 selects its text, as at start.
        self.assertEqual(self.script("const text = document.getElementById('Text1');"
                                     "return [text.selectionStart, text.selectionEnd];"), [0, len(INVITATION)])


class EndingTheProgram(PageTestCase):
    def assert_ended(self):
        self.assertEqual(self.wait_until(self.has_ended, "the page says the program has ended"), ENDED)
        self.assertEqual(self.script("return document.activeElement.id"), "ended")
        self.assertEqual(self.open_dialogs(), 0)

    def test_esc_in_any_control_is_cancel_and_ends_the_program(self):
        for control in ("Text1", "Command1", "Command2", "Command3"):
            with self.subTest(focus=control):
                self.open_page()
                self.script("document.getElementById(arguments[0]).focus()", control)
                self.keys(Keys.ESCAPE)
                self.assert_ended()

    def test_cancel_pressed_ends_the_program(self):
        self.element("Command3").click()
        self.assert_ended()

    def test_enter_on_the_focused_cancel_button_ends_the_program(self):
        self.script("document.getElementById('Command3').focus()")
        self.keys(Keys.ENTER)
        self.assert_ended()

    def test_the_ended_page_takes_no_more_keys(self):
        self.keys(Keys.ESCAPE)
        self.assert_ended()
        self.keys(Keys.ENTER, Keys.TAB, Keys.ENTER)
        self.assertEqual(self.open_dialogs(), 0)
        self.assertEqual(self.has_ended(), ENDED)


class EnterKey(PageTestCase):
    def test_enter_in_text1_presses_nothing(self):
        self.keys("glossary.txt", Keys.ENTER)
        self.assertEqual(self.open_dialogs(), 0)
        self.assertFalse(self.has_ended())
        self.assertEqual(self.element("Text1").get_property("value"), "glossary.txt")

    def test_enter_on_the_focused_sort_button_sorts(self):
        self.script("document.getElementById('Command2').focus()")
        self.keys(Keys.ENTER)
        self.assertEqual(self.message(), {"caption": "Sort Sources", "text": CHOOSE_FIRST, "buttons": ["OK"]})

    def test_enter_on_the_focused_browse_button_opens_the_picker(self):
        self.use_fake_picker()
        self.answer_picker_with(self.write_file("glossary.txt", GLOSSARY))
        self.script("document.getElementById('Command1').focus()")
        self.keys(Keys.ENTER)
        self.wait_until(lambda: self.element("Text1").get_property("value") == "glossary.txt", "Text1 names the file")
        self.assertEqual(len(self.script("return window.pickerCalls")), 1)


class GlossaryTestCase(PageTestCase):
    def sort_glossary_answering_ok(self):
        self.sort_answering_ok(GLOSSARY_QUESTIONS, SORTED_AND_SAVED)
        self.assertEqual(self.downloaded("glossary_sorted.txt"), GLOSSARY_SORTED)


class ChoosingTheFile(GlossaryTestCase):

    def test_a_file_chosen_in_the_file_input_is_named_in_text1_and_sorted(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.assertEqual(self.element("Text1").get_property("value"), "glossary.txt")
        self.sort_glossary_answering_ok()

    def test_browse_asks_the_picker_for_text_files_and_sorts_the_file_it_answers(self):
        self.use_fake_picker()
        self.answer_picker_with(self.write_file("glossary.txt", GLOSSARY))
        self.element("Command1").click()
        self.wait_until(lambda: self.element("Text1").get_property("value") == "glossary.txt", "Text1 names the file")
        self.assertEqual(self.script("return window.pickerCalls"), [{
            "types": [{"description": "テキストファイル (*.txt)", "accept": {"text/plain": [".txt"]}}],
            "excludeAcceptAllOption": False,
            "multiple": False,
            "startsInTheFileChosenLast": False,
        }])
        self.sort_glossary_answering_ok()

    def test_browse_again_opens_the_picker_where_the_file_chosen_last_is(self):
        self.use_fake_picker()
        self.answer_picker_with(self.write_file("first.txt", GLOSSARY))
        self.element("Command1").click()
        self.wait_until(lambda: self.element("Text1").get_property("value") == "first.txt", "Text1 names the file")
        self.answer_picker_with(self.write_file("glossary.txt", GLOSSARY))
        self.element("Command1").click()
        self.wait_until(lambda: self.element("Text1").get_property("value") == "glossary.txt", "Text1 names the file")
        self.assertEqual([call["startsInTheFileChosenLast"] for call in self.script("return window.pickerCalls")],
                         [False, True])
        self.sort_glossary_answering_ok()

    def test_a_dismissed_picker_changes_nothing(self):
        self.use_fake_picker()
        self.script("window.pickerAnswer = 'dismiss'")
        self.element("Command1").click()
        self.wait_until(lambda: self.script("return window.pickerCalls.length") == 1, "the picker is asked")
        self.assertEqual(self.element("Text1").get_property("value"), INVITATION)
        self.sort()
        self.assertEqual(self.message()["text"], CHOOSE_FIRST)

    def test_a_file_dropped_anywhere_on_the_page_is_chosen_and_sorted(self):
        asked = self.drop(self.write_file("glossary.txt", GLOSSARY), on="Label1")
        self.assertEqual(asked, {"dropEffect": "copy", "taken": True, "openedInPlace": False})
        self.assertEqual(self.element("Text1").get_property("value"), "glossary.txt")
        self.sort_glossary_answering_ok()

    def test_a_file_dropped_onto_text1_replaces_what_was_typed(self):
        self.keys("typed.txt")
        self.drop(self.write_file("glossary.txt", GLOSSARY), on="Text1")
        self.assertEqual(self.element("Text1").get_property("value"), "glossary.txt")
        self.sort_glossary_answering_ok()


class Questions(PageTestCase):
    def test_each_line_without_a_tab_is_asked_about_in_turn_as_a_question(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort()
        for question in GLOSSARY_QUESTIONS:
            self.assertEqual(self.message(), {"caption": "Sort Sources", "text": question, "buttons": ["OK", "Cancel"]})
            self.assertEqual(self.script("return document.activeElement.textContent"), "OK")
            self.answer("OK")
        self.assertEqual(self.message(), {"caption": "Sort Sources", "text": SORTED_AND_SAVED, "buttons": ["OK"]})
        self.answer("OK")
        self.assertEqual(self.downloaded("glossary_sorted.txt"), GLOSSARY_SORTED)
        self.assertEqual(self.wait_until(self.has_ended, "the program ends"), ENDED)

    def test_cancel_at_a_question_stops_with_nothing_downloaded_and_sort_works_again(self):
        for cancel in ("the Cancel button", "Esc"):
            with self.subTest(cancel=cancel):
                self.open_page()
                self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
                self.sort()
                self.assertEqual(self.message()["text"], GLOSSARY_QUESTIONS[0])
                self.answer("OK")
                self.assertEqual(self.message()["text"], GLOSSARY_QUESTIONS[1])
                if cancel == "Esc":
                    self.keys(Keys.ESCAPE)
                else:
                    self.answer("Cancel")
                self.sort_has_returned()
                self.assertFalse(self.has_ended())
                self.assert_nothing_downloaded()
                self.assertEqual(self.stored_names(), [])
                self.assertEqual(self.element("Text1").get_property("value"), "glossary.txt")
                self.sort()
                self.assertEqual(self.message()["text"], GLOSSARY_QUESTIONS[0])
                self.answer("Cancel")
                self.sort_has_returned()

    def test_form1_takes_no_input_while_a_question_is_open(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort()
        self.message_box()
        self.script("document.getElementById('Command3').click()")
        self.keys(Keys.TAB, Keys.TAB, Keys.TAB)
        self.assertFalse(self.has_ended())
        self.assertEqual(self.message()["text"], GLOSSARY_QUESTIONS[0])


class NamesThatAreNoChosenFile(PageTestCase):
    def test_a_typed_name_is_refused_as_a_page_sorts_only_a_file_chosen_or_dropped(self):
        self.keys("/home/user/glossary.txt")
        self.sort()
        self.assertEqual(self.message(), {
            "caption": "Sort Sources",
            "text": isolated("/home/user/glossary.txt") + "\n"
                    "could not be opened: a web page can sort only a file chosen with Browse or dropped onto the "
                    "page, not a name typed into it.\n"
                    "Nothing was saved, and no file was changed.",
            "buttons": ["OK"],
        })
        self.answer("OK")
        self.sort_has_returned()
        self.assertFalse(self.has_ended())

    def test_a_chosen_file_whose_name_was_typed_over_is_not_sorted(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.script("document.getElementById('Text1').select()")
        self.keys("other.txt")
        self.sort()
        self.assertTrue(self.message()["text"].startswith(isolated("other.txt") + "\ncould not be opened: a web page can sort only"))

    def test_the_untouched_or_an_empty_name_asks_for_a_file_first(self):
        for shown in ("the untouched invitation", "an emptied text box", "spaces alone"):
            with self.subTest(text1=shown):
                self.open_page()
                if shown == "an emptied text box":
                    self.keys(Keys.DELETE)
                elif shown == "spaces alone":
                    self.keys("   ")
                self.sort()
                self.assertEqual(self.message(), {"caption": "Sort Sources", "text": CHOOSE_FIRST, "buttons": ["OK"]})
                self.answer("OK")
                self.sort_has_returned()
                self.assertFalse(self.has_ended())

    def test_the_invitation_typed_again_names_a_file_of_that_name(self):
        self.keys(Keys.DELETE, INVITATION)
        self.sort()
        self.assertTrue(self.message()["text"].startswith(isolated(INVITATION) + "\ncould not be opened: "))


class FileChangedAfterItWasChosen(PageTestCase):
    def test_a_file_rewritten_after_it_was_chosen_is_not_sorted_and_sort_works_again(self):
        path = self.write_file("glossary.txt", GLOSSARY)
        self.choose_in_file_input(path)
        # Saved again a moment later, as a user does: WebKit tells a file changed by its time alone,
        # in whole seconds, and reads one changed within the same second as it now is.
        time.sleep(1.1)
        path.write_bytes(b"z\tchanged since it was chosen\r\n")
        self.sort()
        self.assertEqual(self.message(), {
            "caption": "Sort Sources",
            "text": isolated("glossary.txt") + "\n"
                    "could not be read: the browser can no longer read it; it may have been changed, moved or deleted "
                    "since it was chosen. Choose it again.\n"
                    "Nothing was saved, and no file was changed.",
            "buttons": ["OK"],
        })
        self.answer("OK")
        self.sort_has_returned()
        self.assert_nothing_downloaded()
        self.assertEqual(self.stored_names(), [])
        self.choose_in_file_input(path)
        self.sort()
        self.assertEqual(self.message()["text"], SORTED_AND_SAVED)
        self.answer("OK")
        self.assertEqual(self.downloaded("glossary_sorted.txt"), b"z\tchanged since it was chosen\r\n")



def write_long_glossary(path, size=192 << 20):
    """A glossary of short lines, long enough that its sort takes a few seconds."""
    lines = b"".join(b"w%05d\tt\r\n" % i for i in range(100_000))
    with open(path, "wb") as out:
        while out.tell() < size:
            out.write(lines)
    return path


# When the user pressed Sort and when the progress window opened, by the page's clock.
WATCH_THE_PROGRESS_WINDOW = """
window.progressTimes = {};
document.getElementById('Command2').addEventListener('click', () => { progressTimes.sortPressed = performance.now(); },
                                                      { capture: true });
const progress = document.getElementById('progressWindow');
new MutationObserver(() => {
  if (progress.open && progressTimes.opened === undefined) progressTimes.opened = performance.now();
}).observe(progress, { attributes: true, attributeFilter: ['open'] });
"""

PROGRESS_SHOWN = """
const progress = document.getElementById('progressWindow');
if (!progress.open) return null;
return {
  caption: progress.querySelector('.caption').textContent,
  text: document.getElementById('progressText').textContent,
  step: document.getElementById('progressBar').value,
  steps: document.getElementById('progressBar').max,
  buttons: [...progress.querySelectorAll('button')].map((button) => button.textContent),
  focus: document.activeElement.id,
};
"""


class LongSortTestCase(PageTestCase):
    """Cases that sort a file long enough to show the progress window."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls._long = tempfile.TemporaryDirectory(prefix="form1-long-")
        cls.long_glossary = write_long_glossary(pathlib.Path(cls._long.name) / "long.txt")

    @classmethod
    def tearDownClass(cls):
        cls._long.cleanup()
        super().tearDownClass()

    def progress_window(self):
        # A page opened afresh may first wait for its service worker (where answers go through it),
        # which a machine busy with other browsers takes a while to start.
        return self.wait_until(lambda: self.script(PROGRESS_SHOWN), "the progress window opens", timeout=3 * TIMEOUT)


class ProgressWindow(LongSortTestCase):
    def test_a_long_sort_shows_the_progress_window_once_it_has_run_half_a_second(self):
        self.choose_in_file_input(self.long_glossary)
        self.script(WATCH_THE_PROGRESS_WINDOW)
        self.sort()
        shown = self.progress_window()
        step = shown.pop("step")
        self.assertEqual(shown, {"caption": "Sort Sources", "text": "Sorting \u2068long.txt\u2069 \u2026", "steps": 1000,
                                 "buttons": ["Cancel"], "focus": "progressCancel"})
        self.assertTrue(0 <= step <= 1000, step)
        times = self.script("return window.progressTimes")
        self.assertGreaterEqual(times["opened"] - times["sortPressed"], 500)
        later = self.wait_until(lambda: (self.script(PROGRESS_SHOWN) or {}).get("step", 0) > step, "the bar moves on")
        self.assertTrue(later)
        self.element("progressCancel").click()
        self.sort_has_returned()

    def test_cancel_in_the_progress_window_stops_with_nothing_downloaded_nor_stored(self):
        for cancel in ("the Cancel button", "Esc"):
            with self.subTest(cancel=cancel):
                self.open_page()
                self.choose_in_file_input(self.long_glossary)
                self.sort()
                self.progress_window()
                if cancel == "Esc":
                    self.keys(Keys.ESCAPE)
                else:
                    self.element("progressCancel").click()
                self.sort_has_returned()
                self.assertEqual(self.open_dialogs(), 0)  # a stop says nothing
                self.assertFalse(self.has_ended())
                self.assert_nothing_downloaded()
                self.assertEqual(self.stored_names(), [])
                # Sort works again at once.
                self.sort()
                self.progress_window()
                self.element("progressCancel").click()
                self.sort_has_returned()
                self.assertEqual(self.stored_names(), [])

    def test_a_short_sort_shows_no_progress_window(self):
        self.choose_in_file_input(self.write_file("glossary.txt", b"ab\tx\r\na\ty\r\n"))
        self.script(WATCH_THE_PROGRESS_WINDOW)
        self.sort()
        self.assertEqual(self.message()["text"], SORTED_AND_SAVED)
        self.assertEqual(self.script("return window.progressTimes.opened ?? null"), None)


class ReloadInTheMiddleOfASort(LongSortTestCase):
    def assert_storage_empties_at_the_next_start(self):
        self.open_page()
        self.wait_until(lambda: self.stored_names() == [], "the page's storage is empty again", timeout=10)

    def test_a_reload_while_a_question_is_open_leaves_nothing_in_storage(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort()
        self.message_box()
        self.assertEqual(len(self.stored_names()), 1)  # the sorted file's place, made as the sort starts
        self.assert_storage_empties_at_the_next_start()
        self.assert_nothing_downloaded()

    def test_a_reload_while_the_sorted_file_is_written_leaves_nothing_in_storage(self):
        self.choose_in_file_input(self.long_glossary)
        self.sort()
        self.wait_until(lambda: (self.script(PROGRESS_SHOWN) or {}).get("step", 0) > 600, "the sorted file is written")
        self.assert_storage_empties_at_the_next_start()
        self.assert_nothing_downloaded()


# An unmarked file in Shift_JIS: 日本語 (3 characters, 6 bytes) before a TAB, "abcd" before a TAB,
# and 日本語 without one.
SHIFT_JIS = (b"\x93\xfa\x96\x7b\x8c\xea\tja\r\n"
             b"abcd\ten\r\n"
             b"\x93\xfa\x96\x7b\x8c\xea\r\n")


class JapaneseBrowser(PageTestCase):
    language = "ja"

    def test_an_unmarked_shift_jis_file_is_read_as_shift_jis(self):
        self.assertEqual(self.script("return navigator.language"), "ja")
        self.choose_in_file_input(self.write_file("日本語.txt", SHIFT_JIS))
        self.assertEqual(self.element("Text1").get_property("value"), "日本語.txt")
        self.sort_answering_ok([question("日本語")], isolated("日本語_sorted.txt") + " was successfully sorted and saved.")
        # 4 characters before the TAB come before 3.
        self.assertEqual(self.downloaded("日本語_sorted.txt"),
                         b"abcd\ten\r\n\x93\xfa\x96\x7b\x8c\xea\tja\r\n\x93\xfa\x96\x7b\x8c\xea\r\n")


class EnglishBrowser(PageTestCase):
    language = "en-US"

    def test_the_same_bytes_are_read_as_utf_8(self):
        self.assertEqual(self.script("return navigator.language"), "en-US")
        self.choose_in_file_input(self.write_file("glossary.txt", SHIFT_JIS))
        # As UTF-8, each byte that does not decode is one character, shown as U+FFFD; 0x7B is "{".
        self.sort_answering_ok([question("\ufffd\ufffd\ufffd{\ufffd\ufffd")], SORTED_AND_SAVED)
        # 6 characters before the TAB come before 4: the lines keep their order.
        self.assertEqual(self.downloaded("glossary_sorted.txt"), SHIFT_JIS)


class AccessibilityTree(LongSortTestCase):
    """What a screen reader is told, from Chromium's accessibility tree."""

    def nodes(self, role):
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        found = []
        for node in tree:
            if node.get("ignored") or node.get("role", {}).get("value") != role:
                continue
            found.append({
                "name": node.get("name", {}).get("value"),
                "description": node.get("description", {}).get("value"),
                "value": node.get("value", {}).get("value"),
                **{each["name"]: each["value"].get("value") for each in node.get("properties", [])},
            })
        return found

    def test_text1_is_named_by_label1_and_the_buttons_by_their_texts(self):
        [text1] = self.nodes("textbox")
        self.assertEqual(text1["name"], LABEL)
        self.assertTrue(text1["focused"])
        self.assertEqual([each["name"] for each in self.nodes("button")], ["Browse", "Sort", "Cancel"])

    def test_a_message_box_is_a_modal_alert_dialog_named_by_the_caption_and_described_by_its_text(self):
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort()
        self.message_box()
        [box] = self.nodes("alertdialog")
        self.assertEqual((box["name"], box["description"], box["modal"]),
                         ("Sort Sources", GLOSSARY_QUESTIONS[0], True))
        # Under a modal box, Form1's controls are out of reach: only the box's buttons are there.
        self.assertEqual([each["name"] for each in self.nodes("button")], ["OK", "Cancel"])
        self.answer("Cancel")

    def test_the_progress_bar_is_named_by_the_file_being_sorted_and_has_its_value(self):
        self.choose_in_file_input(self.long_glossary)
        self.sort()
        self.progress_window()
        before = self.script("return document.getElementById('progressBar').value")
        [bar] = self.nodes("progressbar")
        after = self.script("return document.getElementById('progressBar').value")
        self.assertEqual((bar["name"], bar["valuemin"], bar["valuemax"]), ("Sorting \u2068long.txt\u2069 \u2026", 0, 1000))
        self.assertTrue(before <= bar["value"] <= after, (before, bar["value"], after))
        [window] = self.nodes("dialog")
        self.assertEqual((window["name"], window["modal"]), ("Sort Sources", True))
        self.element("progressCancel").click()
        self.sort_has_returned()


class InstallsAsAnApp(PageTestCase):
    def test_the_app_manifest_names_the_program_with_its_icon_and_has_no_errors(self):
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest.get("errors"), [])
        self.assertIn('"name": "Sort Sources"', manifest["data"].replace("\n", " "))
        self.assertIn("icons/sort-sources-256.png", manifest["data"])


class WorksOffline(GlossaryTestCase):
    def test_once_loaded_the_page_opens_and_sorts_with_its_server_gone(self):
        self.wait_until(lambda: self.script("return navigator.serviceWorker.controller !== null && crossOriginIsolated"),
                        "the page's service worker serves it")
        self._server.close()  # this class's only server: the page now has no network
        self.open_page()
        self.assertTrue(self.script("return crossOriginIsolated"))
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort_glossary_answering_ok()


# Names a browser changes as it saves a download, and the name it saves each sorted file under,
# which the closing message names too.
NAMES_AS_SAVED = [
    ("ReservedCharacters", "a<b>c.txt", "a_b_c_sorted.txt"),
    ("MoreReservedCharacters", 'q"u:o|t?e*.txt', "q_u_o_t_e__sorted.txt"),
    ("RightToLeftOverride", "rtl\u202etxt.exe.txt", "rtl_txt.exe_sorted.txt"),
    ("IsolatesAndMarks", "he\u2067ll\u200fo.txt", "he_ll_o_sorted.txt"),
]


class NamesAsSaved(PageTestCase):
    def test_the_closing_message_names_the_file_as_the_browser_saved_it(self):
        for case, chosen, saved in NAMES_AS_SAVED:
            with self.subTest(case=case):
                self.open_page()
                self.choose_in_file_input(self.write_file(chosen, b"a\tone\r\nabc\tthree\r\n"))
                self.sort()
                self.assertEqual(without_isolates(self.message()["text"]), f"{saved} was successfully sorted and saved.")
                self.answer("OK")
                self.assertEqual(self.downloaded(saved), b"abc\tthree\r\na\tone\r\n")


# The headers every response of the page carries, from its server and from its service worker.
PAGE_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Content-Security-Policy": ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; "
                                "base-uri 'none'; frame-ancestors 'none'; form-action 'none'"),
    "Referrer-Policy": "no-referrer",
    "X-Content-Type-Options": "nosniff",
}

HEADERS_OF = """
const done = arguments[arguments.length - 1];
Promise.all(arguments[0].map(async (name) => {
  const response = await fetch(name);
  return [name, Object.fromEntries(arguments[1].map((header) => [header, response.headers.get(header)]))];
})).then((all) => done(JSON.stringify(Object.fromEntries(all))), (failure) => done(String(failure)));
"""

# What runs of a script the page did not load from its own site.
FOREIGN_SCRIPTS = """
const done = arguments[arguments.length - 1];
window.inlineRan = false;
const inline = document.createElement('script');
inline.textContent = 'window.inlineRan = true;';
document.head.append(inline);
const other = document.createElement('script');
other.src = 'data:text/javascript,window.dataRan=true';
document.head.append(other);
setTimeout(() => done({ inline: window.inlineRan, data: window.dataRan === true }), 500);
"""

SERVED_FILES = ["./", "form1.js", "sort-worker.js", "sort-engine.wasm", "offline.js"]


class ServedSafely(PageTestCase):
    def test_the_server_sends_the_pages_headers_with_every_file(self):
        for name in SERVED_FILES:
            with urllib.request.urlopen(self.address + name.lstrip("./")) as response:
                headers = {header: response.headers.get(header) for header in PAGE_HEADERS}
            self.assertEqual(headers, PAGE_HEADERS, name)

    def test_no_script_runs_but_the_pages_own(self):
        self.assertEqual(self.driver.execute_async_script(FOREIGN_SCRIPTS), {"inline": False, "data": False})


class NetworkThatHangs(GlossaryTestCase):
    def test_a_network_that_does_not_answer_gives_way_to_the_offline_copy_within_seconds(self):
        self.wait_until(lambda: self.script("return navigator.serviceWorker.controller !== null"),
                        "the page's service worker serves it")
        self.stalled.set()
        self.addCleanup(self.stalled.clear)
        started = time.monotonic()
        self.open_page()
        self.assertLess(time.monotonic() - started, 12)
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        self.sort_glossary_answering_ok()


# The offline copies the page's service worker keeps, each with the files it holds, once the
# service worker has installed, or failed to. (Registering again, as the page does, only gives
# the registration the page made.)
KEPT_COPIES = """
const done = arguments[arguments.length - 1];
(async () => {
  const registration = await navigator.serviceWorker.register('offline.js');
  while (registration && (registration.installing || registration.waiting)) await new Promise((r) => setTimeout(r, 100));
  const kept = {};
  for (const name of await caches.keys()) {
    kept[name] = (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname).sort();
  }
  return JSON.stringify({ active: Boolean(registration?.active), kept });
})().then(done, (failure) => done(String(failure)));
"""

PAGE_FILES = sorted(["/", "/index.html", "/form1.css", "/form1.js", "/dialogs.js", "/protocol.js", "/sort-session.js",
                     "/sort-worker.js", "/sort-engine.js", "/sort-engine.wasm", "/manifest.webmanifest",
                     "/icons/sort-sources.svg"] + [f"/icons/sort-sources-{size}.png" for size in (16, 32, 48, 64, 128, 256)])


NO_WAY_TO_WAIT = ("Sorting needs a way to wait for your answers to its questions, and this browser gives the page "
                  "none: it has no shared memory (SharedArrayBuffer) for the page, and the page's service worker, "
                  "which can wait in its place, is not running.\n"
                  "Reload the page. Where that does not help, open it over HTTPS, or in another browser.")


def build_identity(folder):
    [identity] = [line.split("'")[1] for line in (folder / "offline.js").read_text().splitlines()
                  if line.startswith("const kBuild =")]
    return identity


class OfflineCopyIsOneBuild(PageTestCase):
    def test_the_copy_is_the_whole_build_named_by_its_version(self):
        copies = json.loads(self.driver.execute_async_script(KEPT_COPIES))
        self.assertEqual(copies, {"active": True, "kept": {f"sort-sources-{build_identity(PAGE)}": PAGE_FILES}})
        self.assertRegex(build_identity(PAGE), r"^\d+\.\d+\.\d+-[0-9a-f]{12}$")


class BuildWithAFileMissing(GlossaryTestCase):
    """The page served with one of its files missing: no copy of it is kept, yet it sorts online."""

    @classmethod
    def page_folder(cls):
        cls._incomplete = tempfile.TemporaryDirectory(prefix="form1-incomplete-")
        folder = pathlib.Path(cls._incomplete.name) / "web"
        shutil.copytree(PAGE, folder)
        (folder / "icons" / "sort-sources-48.png").unlink()
        return folder

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls._incomplete.cleanup()

    def test_a_build_of_which_a_file_could_not_be_kept_is_not_installed(self):
        self.assertEqual(json.loads(self.driver.execute_async_script(KEPT_COPIES)), {"active": False, "kept": {}})
        self.choose_in_file_input(self.write_file("glossary.txt", GLOSSARY))
        if BROWSER == "chromium":
            self.sort_glossary_answering_ok()
            return
        # WebKit, with no shared memory, waits for answers through the service worker alone: it
        # says so at once, before anything is asked.
        started = time.monotonic()
        self.sort()
        self.assertEqual(self.message()["text"], NO_WAY_TO_WAIT)
        self.assertLess(time.monotonic() - started, 5)
        self.answer("OK")
        self.sort_has_returned()
        self.assert_nothing_downloaded()


class OfflineCopyServedSafely(PageTestCase):
    def test_the_offline_copy_is_served_with_the_same_headers(self):
        self.wait_until(lambda: self.script("return navigator.serviceWorker.controller !== null"),
                        "the page's service worker serves it")
        self._server.close()  # what the page now gets, it gets from its service worker
        kept = json.loads(self.driver.execute_async_script(HEADERS_OF, SERVED_FILES[:-1], list(PAGE_HEADERS)))
        self.assertEqual(kept, {name: PAGE_HEADERS for name in SERVED_FILES[:-1]})


def write_sparse_file(path, size):
    with open(path, "wb") as out:
        out.truncate(size)
    return path


@unittest.skipUnless(BROWSER == "webkitgtk", "only a browser without storage for the page makes the file in memory")
class FileTooLargeForMemory(PageTestCase):
    def test_a_file_larger_than_memory_may_hold_is_refused_before_anything_is_asked(self):
        # Holes only: its size is all the page reads of it before it refuses it.
        self.choose_in_file_input(write_sparse_file(self.folder / "huge.txt", (1 << 30) + 1))
        self.sort()
        self.assertEqual(without_isolates(self.message()["text"]),
                         "huge_sorted.txt\n"
                         "could not be created: this browser gives the page no storage for it, and keeps a sorted file "
                         "of at most 1024 MiB in memory.\n"
                         "Nothing was saved, and no file was changed.")
        self.answer("OK")
        self.sort_has_returned()
        self.assert_nothing_downloaded()


# The contrast of a text's colour on its background, as WCAG reckons it, for two CSS rgb() colours.
CONTRAST = """
const luminance = (css) => {
  const [r, g, b] = css.match(/[\\d.]+/g).slice(0, 3).map((v) => Number(v) / 255)
    .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const [a, b] = [luminance(arguments[0]), luminance(arguments[1])];
return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
"""

SELECTION_COLOURS = """
const style = getComputedStyle(document.getElementById('Text1'), '::selection');
return [style.color, style.backgroundColor];
"""


class Everyone(PageTestCase):
    def test_with_a_touch_screen_every_button_is_at_least_24_px_square(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.open_page()
        for view in ((1024, 768), (390, 844)):
            with self.subTest(view=view):
                self.driver.set_window_size(*view)
                for id in ("Command1", "Command2", "Command3"):
                    width, height = self.script("const box = document.getElementById(arguments[0]).getBoundingClientRect();"
                                                "return [box.width, box.height];", id)
                    self.assertGreaterEqual(min(width, height), 24, f"{id} is {width} by {height}")

    def test_selected_text_is_at_least_4_5_to_1_in_light_and_dark_mode(self):
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                            {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
                text, background = self.script(SELECTION_COLOURS)
                self.assertGreaterEqual(self.script(CONTRAST, text, background), 4.5, (text, background))


if __name__ == "__main__":
    unittest.main()
