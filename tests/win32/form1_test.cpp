// Form1 on the Windows desktop, driven through its real message loop: keys and clicks are sent as
// messages, and each message box or dialog that opens is found by its window class and answered
// with its own buttons.

#include "engine_fixture.h"
#include "messages.h"
#include "form1.h"
#include "message_box.h"
#include "progress_window.h"
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

using testing_support::readBytes;
using testing_support::TemporaryFolder;

namespace {

constexpr int kFileNameBox = 0x47C;      // the file name box of the open-file dialog
constexpr int kFileTypeBox = 0x470;      // its list of file types

// GetWindowTextW writes a terminating NUL, so the buffer has one character more than the text and
// is cut back afterwards: "Sort" takes five places and returns four. A control without text gives
// an empty string.
std::wstring textOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Looks through the top-level windows of the calling thread, so a window made by another thread is
// not found. The callback cannot capture, as it must convert to a plain function pointer, so the
// address of found travels through the LPARAM. Returns null when nothing matches, which step()
// takes as "no dialog is open".
HWND openDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // The system's dialogs and message boxes, and the program's own progress window.
            const std::wstring kind(name);
            // A dialog that exists but is not shown yet does not count, so a handler meets its
            // dialog only once it is visible. Form1 must not match here: the actions on the window
            // would then wait until the time is up.
            if ((kind != L"#32770" && kind != ProgressWindow::kClassName) || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            // FALSE ends the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What answer() notes of a message box before it presses a button. hasCancel is how the tests tell
// a question from a plain message.
struct Box {
    std::wstring caption;
    std::wstring text;
    bool hasCancel;
};

// Builds the message a button sends its parent when clicked: the identifier in the low word,
// BN_CLICKED in the high word and the button's handle in the LPARAM. It is posted, not sent, so
// the handler that calls this returns before the dialog acts on it and closes.
void press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Plays a user's part, one action at a time: an action on the window waits until no dialog is
// open; an answer waits for the next dialog to open.
class Script {
public:
    using Step = std::function<void()>;
    using Handler = std::function<void(HWND)>;
    // Just one of the two is set; act() and reply() see to that. step() looks at onWindow first
    // and takes an action without it for an answer to a dialog.
    struct Action {
        Step onWindow;
        Handler onDialog;
    };
    static Action act(Step step) { return {std::move(step), nullptr}; }
    static Action reply(Handler handler) { return {nullptr, std::move(handler)}; }

    // Takes the actions in the order given. A test needs this form when it acts on the window
    // again after a dialog has closed, as between two uses of Browse.
    Script(Form1& form, std::deque<Action> actions) : form_(form), actions_(std::move(actions)) {}
    // The steps first, then the answers to the dialogs they open.
    Script(Form1& form, std::deque<Step> steps, std::deque<Handler> handlers) : form_(form) {
        // Two steps and two answers become four actions in that order. This suits a test whose
        // last step opens the first dialog; a step queued after that one would wait for the dialog
        // to close while its answer waits behind the step.
        for (auto& step : steps) actions_.push_back(act(std::move(step)));
        for (auto& handler : handlers) actions_.push_back(reply(std::move(handler)));
    }

    // Runs the program's message loop until the program ends, or twenty seconds have passed (99).
    int run() {
        // A timer callback is given no pointer of the caller's, so onTick finds the script through
        // this static member. Only one script can therefore run at a time.
        current_ = this;
        // A timer without a window belongs to the thread, and whichever message loop is running
        // dispatches it. That is how step() still gets its turn while a message box or the
        // open-file dialog runs a loop of its own.
        const UINT_PTR tick = SetTimer(nullptr, 0, 20, &Script::onTick);
        // Without this limit a script whose dialog never opens, or whose last dialog nobody
        // answers, would hang the test run. With it, the test fails on the status it compares.
        const UINT_PTR limit = SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
        const int status = runMessageLoop(form_);
        // Thread timers outlive the script unless they are ended here, and would go on ticking in
        // the next test's loop.
        KillTimer(nullptr, tick);
        KillTimer(nullptr, limit);
        // KillTimer leaves a timer message that is already queued, and onTick ignores it once this
        // is null.
        current_ = nullptr;
        return status;
    }

    // Ends the loop (with 7) without ending the program, once the script has nothing more to do.
    void stopWhenDone() { stopWhenDone_ = true; }

private:
    static void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr) current_->step();
    }
    // Does at most one action per tick. Windows hands out posted messages before timer messages,
    // so the clicks and keys one action posts have been taken up by the time the next action runs.
    // That is why tests read the result of a posted message in a later action, not in the one that
    // posted it.
    void step() {
        const HWND dialog = openDialog();
        if (dialog == nullptr) handled_ = nullptr;  // a dialog opened next may get the same handle
        if (actions_.empty()) {
            // Waiting for the last dialog to go lets its answer take effect before the loop ends.
            // The status 7 stands apart from 0, which the tests expect when the program ends by
            // itself, and from 99, the time limit.
            if (dialog == nullptr && stopWhenDone_) PostQuitMessage(7);
            return;
        }
        Action& next = actions_.front();
        if (next.onWindow) {
            if (dialog != nullptr) return;
            // The step is moved out first because next refers to the deque's front, which
            // pop_front destroys. It is popped before it runs because a step may enter another
            // message loop, whose ticks call step() again and must find the following action at
            // the front.
            Step step = std::move(next.onWindow);
            actions_.pop_front();
            step();
        } else if (dialog != nullptr && dialog != handled_) {
            // Marked before the handler runs, for a dialog stays open for a while after its button
            // is pressed. Without the mark, the next tick would give the same dialog the answer
            // meant for the next one. Two boxes in a row are told apart by their handles even if
            // no tick falls between them.
            handled_ = dialog;
            Handler handler = std::move(next.onDialog);
            actions_.pop_front();
            handler(dialog);
        }
    }

    static inline Script* current_ = nullptr;
    Form1& form_;
    std::deque<Action> actions_;
    HWND handled_ = nullptr;
    bool stopWhenDone_ = false;
};

// Returns a handler that notes the box and then presses the button. The handler keeps only the
// pointer, so the vector must outlive the script's run; the fixture's seen does.
Script::Handler answer(int button, std::vector<Box>* seen) {
    return [button, seen](HWND box) {
        // The texts are read before the press, as the controls are gone once the box has closed.
        seen->push_back({textOf(box), textOf(GetDlgItem(box, kMessageBoxText)), GetDlgItem(box, IDCANCEL) != nullptr});
        press(box, button);
    };
}

// Each test gets a new Form1, already shown, and its own empty list of boxes. If the window cannot
// be shown, the fatal failure in SetUp keeps the test's body from running.
class Form1Window : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(form.show(SW_SHOWNORMAL)); }

    HWND control(int id) const { return GetDlgItem(form.window(), id); }
    // Selects and clears what is there, then sends one WM_CHAR for each UTF-16 unit. As these
    // messages are sent straight to the edit control, the whole text is in place when this returns
    // and a later step can click Sort. They do not pass through the message loop, so its handling
    // of keys is not tested here.
    void type(const std::wstring& text) {
        SetFocus(control(Form1::kText1));
        SendMessageW(control(Form1::kText1), EM_SETSEL, 0, -1);
        SendMessageW(control(Form1::kText1), WM_CLEAR, 0, 0);
        for (const wchar_t c : text) SendMessageW(control(Form1::kText1), WM_CHAR, c, 0);
    }
    // As a paste puts it: the whole text at once, TABs included.
    void paste(const std::wstring& text) {
        SetFocus(control(Form1::kText1));
        SendMessageW(control(Form1::kText1), EM_SETSEL, 0, -1);
        // With everything selected by 0 to -1, the replacement takes the place of the whole text.
        // TRUE lets the edit control undo it.
        SendMessageW(control(Form1::kText1), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Posted, as Browse and Sort open dialogs: a sent BM_CLICK would return only when the dialog
    // had closed, and the script's step would stay unfinished all that time.
    void click(int id) { PostMessageW(control(id), BM_CLICK, 0, 0); }
    // Posted so that the keys come through the program's message loop, where Tab, Enter and Esc
    // can be given their meaning. The LPARAM 1 says one press of a key that was up; 0xC0000001
    // sets the two top bits, for a key that was down and is being released.
    void key(HWND target, WPARAM key) {
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    }

    Form1 form;
    std::vector<Box> seen;
};

std::wstring wide(const std::filesystem::path& p) { return p.wstring(); }
// A file's name as a message shows it.
std::wstring nameShown(const std::filesystem::path& p) { return sorting::widen(sorting::messages::displayName(p)); }

}  // namespace

TEST_F(Form1Window, OpensAsDesigned) {
    EXPECT_EQ(textOf(form.window()), L"Sort sorces in descending order");
    RECT client{};
    GetClientRect(form.window(), &client);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The design is in twips, 1440 to the inch, so at 96 dots per inch a pixel is 15 twips: 10710
    // by 1635 twips make a client area of 714 by 109 pixels.
    EXPECT_EQ(client.right, MulDiv(10710, dpi, 1440));
    EXPECT_EQ(client.bottom, MulDiv(1635, dpi, 1440));
    struct Expected {
        int id;
        const wchar_t* text;
        // Holds left, top, width and height: the members right and bottom are sizes here, not
        // edges, and are compared with differences below. Browse, {9720, 720, 855, 300}, is
        // expected at 648, 48 with 57 by 20 pixels at 96 dots per inch.
        RECT twips;
    };
    for (const Expected& e : {Expected{Form1::kLabel1,
                                       L"Enter the full path to the text file to sort in descending order of the number "
                                       L"of source word, phrase or sentence characters:",
                                       {240, 120, 9735, 375}},
                              Expected{Form1::kText1, L"Enter or browse a file name to sort", {120, 600, 9495, 420}},
                              Expected{Form1::kCommand1, L"Browse", {9720, 720, 855, 300}},
                              Expected{Form1::kCommand2, L"Sort", {7320, 1200, 855, 300}},
                              Expected{Form1::kCommand3, L"Cancel", {8400, 1200, 855, 300}}}) {
        const HWND c = control(e.id);
        EXPECT_EQ(textOf(c), e.text);
        RECT r{};
        GetWindowRect(c, &r);
        // Screen coordinates become the form's client coordinates. The count 2 has the RECT
        // treated as two points, its top left and bottom right corners.
        MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, MulDiv(e.twips.left, dpi, 1440)) << e.text;
        EXPECT_EQ(r.top, MulDiv(e.twips.top, dpi, 1440)) << e.text;
        EXPECT_EQ(r.right - r.left, MulDiv(e.twips.right, dpi, 1440)) << e.text;
        EXPECT_EQ(r.bottom - r.top, MulDiv(e.twips.bottom, dpi, 1440)) << e.text;
    }
    EXPECT_EQ(GetFocus(), control(Form1::kText1));
}

// The system's accessibility names a control that has no text of its own by the label before it
// in z-order, and reads a progress bar's value as a percentage.
TEST_F(Form1Window, ScreenReadersHearText1NamedByLabel1) {
    // GW_HWNDPREV gives the window above in z-order, so the label has to be created or placed just
    // before Text1. Putting another control between them would break the name a screen reader
    // speaks.
    const HWND before = GetWindow(control(Form1::kText1), GW_HWNDPREV);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(GetDlgCtrlID(before), Form1::kLabel1);
    wchar_t kind[16] = {};
    GetClassNameW(before, kind, 16);
    // Window class names are matched without regard to case, so the comparison is too.
    EXPECT_EQ(_wcsicmp(kind, L"Static"), 0);
    EXPECT_EQ(textOf(before), L"Enter the full path to the text file to sort in descending order of the number of "
                              L"source word, phrase or sentence characters:");
    EXPECT_EQ(GetWindow(before, GW_HWNDPREV), nullptr);  // nothing before the label for a reader to take
}

// "Make text bigger": the system's message font, in pixels at the screen's scale, while a test runs.
class LargerMessageFont : public ::testing::TestWithParam<int> {
protected:
    // Saves the user's own metrics before anything is changed, as restore() writes them back.
    // cbSize has to be filled in first, or the call is refused.
    void SetUp() override {
        saved_.cbSize = sizeof saved_;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved_, &saved_, 0));
        enlarge();
    }
    // GoogleTest calls this also after a fatal failure in the body, so a failed test does not
    // leave the desktop with a larger font.
    void TearDown() override { restore(); }
    void enlarge() {
        NONCLIENTMETRICSW larger = saved_;
        // A negative height asks for the height of the characters; a positive one would mean the
        // whole line cell, and the sizes worked out from the parameter would no longer hold.
        larger.lfMessageFont.lfHeight = -GetParam();
        // The last argument 0 neither stores the change in the user's profile nor tells open
        // windows of it. A window that is already open learns of it only from the WM_SETTINGCHANGE
        // a test sends.
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof larger, &larger, 0));
        changed_ = true;
    }
    // Clearing the flag makes a second call do nothing, so a test may restore the font itself,
    // call enlarge() again and still leave the last restoring to TearDown.
    void restore() {
        if (changed_) SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0);
        changed_ = false;
    }
    // The design is 714 pixels wide at 96 dots per inch with a 9-point font, and grows with both.
    // A 16-pixel font at 96 dots per inch is 12 points, so the width is 714 * 12 / 9 = 952. Adding
    // 0.5 before the cast rounds to the nearest pixel.
    static int expectedWidth(int fontPixels) {
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return static_cast<int>(714.0 * dpi / 96 * (fontPixels * 72.0 / dpi / 9.0) + 0.5);
    }

private:
    NONCLIENTMETRICSW saved_{};
    bool changed_ = false;
};

// What a control's text needs in its own font: the label's lines in its width; of one line, its
// width and the height of its letters (the font's em, as a box's line spacing may exceed its room).
SIZE neededFor(HWND control, bool wrapped, int width) {
    const HDC dc = GetDC(control);
    // A device context starts with the system's default font, so the control's own must be
    // selected, or the measurements would be of another font. The earlier one is put back before
    // the context is released.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::wstring text = textOf(control);
    RECT needed{0, 0, width, 0};
    // DT_CALCRECT draws nothing and only adjusts the rectangle. With DT_WORDBREAK the given width
    // holds and the height grows line by line; with DT_SINGLELINE the width grows to the text.
    // DT_NOPREFIX counts an ampersand as a letter.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_NOPREFIX | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {needed.right, wrapped ? needed.bottom : metrics.tmHeight - metrics.tmInternalLeading};
}

// Every control inside the client area, its text whole in it, and no two overlapping.
void expectEveryTextFitsAndNothingOverlaps(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int ids[] = {Form1::kLabel1, Form1::kText1, Form1::kCommand1, Form1::kCommand2, Form1::kCommand3};
    for (const int id : ids) {
        const HWND control = GetDlgItem(window, id);
        RECT placed{};
        GetWindowRect(control, &placed);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
        // Only names the control in a failure message; twelve characters are enough to tell the
        // controls apart.
        const std::string name = sorting::narrow(textOf(control)).substr(0, 12);
        RECT inner{};
        GetClientRect(control, &inner);
        if (id == Form1::kText1) {
            SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inner));  // where the edit draws its text
        } else if (id != Form1::kLabel1) {
            InflateRect(&inner, -3, -3);  // a push button's edges and focus rectangle
        }
        // The label is measured at the width it has now, so a label too narrow for its text shows
        // up as too many lines for its height.
        const SIZE needed = neededFor(control, id == Form1::kLabel1, inner.right - inner.left);
        EXPECT_LE(needed.cx, inner.right - inner.left) << name;
        EXPECT_LE(needed.cy, inner.bottom - inner.top) << name;
        RECT inside{};
        // The intersection equals the control's rectangle only when the control lies wholly in the
        // client area. IntersectRect alone would be content with any overlap.
        EXPECT_TRUE(IntersectRect(&inside, &placed, &client) && EqualRect(&inside, &placed)) << name << " leaves the window";
        for (const int other : ids) {
            RECT theirs{}, both{};
            GetWindowRect(GetDlgItem(window, other), &theirs);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&theirs), 2);
            if (other != id) {
                // Right and bottom edges lie outside a RECT, so two controls that merely touch do
                // not intersect.
                EXPECT_FALSE(IntersectRect(&both, &placed, &theirs)) << name << " overlaps " << other;
            }
        }
    }
}

TEST_P(LargerMessageFont, GrowsTheWindowSoThatEveryTextFitsAndNothingOverlaps) {
    Form1 form;
    ASSERT_TRUE(form.show(SW_SHOWNORMAL));
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A 16-pixel font at 96 dots per inch gives 16 * 72 / 96 / 9 = 1.333, so the height of 109
    // pixels becomes 145.
    const double growth = GetParam() * 72.0 / dpi / 9.0;  // against the design's 9-point font
    RECT client{};
    GetClientRect(form.window(), &client);
    EXPECT_EQ(client.right, expectedWidth(GetParam()));
    EXPECT_EQ(client.bottom, static_cast<int>(109.0 * dpi / 96 * growth + 0.5));
    expectEveryTextFitsAndNothingOverlaps(form.window());
}

// So large a font that the grown design is wider than the screen: Form1 flows within the work area.
class MessageFontTooLargeForTheScreen : public LargerMessageFont {};

TEST_P(MessageFontTooLargeForTheScreen, FlowsWithinTheWorkAreaWithEveryTextWhole) {
    Form1 form;
    ASSERT_TRUE(form.show(SW_SHOWNORMAL));
    RECT work{}, frame{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The test means something only where the grown design does not fit. With 32 pixels at 96 dots
    // per inch the design is 1904 pixels wide; on a screen with more room the test stops here with
    // a failure instead of passing without having tested the flow.
    ASSERT_GT(expectedWidth(GetParam()), work.right - work.left);
    GetWindowRect(form.window(), &frame);
    RECT inside{};
    EXPECT_TRUE(IntersectRect(&inside, &frame, &work) && EqualRect(&inside, &frame))
        << "Form1 at " << frame.left << "," << frame.top << " to " << frame.right << "," << frame.bottom;
    expectEveryTextFitsAndNothingOverlaps(form.window());
}

// 20 and 24 points at 96 dots per inch: the grown design is 1,587 and 1,904 pixels wide.
INSTANTIATE_TEST_SUITE_P(MessageFont, MessageFontTooLargeForTheScreen, ::testing::Values(27, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Pixels"; });

TEST_P(LargerMessageFont, ChangedWhileTheWindowIsOpenLaysItOutAgain) {
    // SetUp has already enlarged the font, so it goes back first: the window must open with the
    // user's font and see the change afterwards.
    restore();
    Form1 form;
    ASSERT_TRUE(form.show(SW_SHOWNORMAL));
    RECT client{};
    GetClientRect(form.window(), &client);
    const int before = client.right;
    enlarge();
    // Stands for the notice Windows broadcasts when the metrics change, since enlarge() does not
    // ask for one. It is sent, so the new layout is complete when the client area is measured
    // again.
    SendMessageW(form.window(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, reinterpret_cast<LPARAM>(L"WindowMetrics"));
    GetClientRect(form.window(), &client);
    EXPECT_GT(client.right, before);
    EXPECT_EQ(client.right, expectedWidth(GetParam()));
}

// 12 and 13.5 points at 96 dots per inch: 133 % and 150 % of the design's font.
INSTANTIATE_TEST_SUITE_P(MessageFont, LargerMessageFont, ::testing::Values(16, 18),
                         [](const auto& info) { return std::to_string(info.param) + "Pixels"; });

TEST_F(Form1Window, TabMovesThroughTheControlsInOrder) {
    std::vector<int> order;
    std::deque<Script::Step> steps;
    for (int i = 0; i < 4; ++i) {
        // Notes the focus before it posts Tab, so every entry is the result of the Tab before it.
        // The key takes effect after this step returns, which is why the step added after the loop
        // reads where the fourth Tab led. Four Tabs thus give five entries, the last being Text1
        // again.
        steps.push_back([&] {
            order.push_back(GetDlgCtrlID(GetFocus()));
            key(GetFocus(), VK_TAB);
        });
    }
    steps.push_back([&] { order.push_back(GetDlgCtrlID(GetFocus())); });
    Script script(form, steps, {});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(order, (std::vector<int>{Form1::kText1, Form1::kCommand1, Form1::kCommand2, Form1::kCommand3, Form1::kText1}));
}

TEST_F(Form1Window, SortWithAQuestionAnsweredOkThenTheProgramEnds) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", "ab\tx\r\nno tab\r\nabcd\ty\r\n");
    // The first OK answers the question about the line without a TAB, the second closes the
    // message of success.
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {answer(IDOK, &seen), answer(IDOK, &seen)});
    // The script does not ask to be stopped, so 0 can come only from the program ending by itself
    // after the last box.
    EXPECT_EQ(script.run(), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, L"Sort Sources");
    EXPECT_EQ(seen[0].text, L"No tab is found in the line [\u2068no tab\u2069] which can not be descended. Continue or not?");
    EXPECT_TRUE(seen[0].hasCancel);
    EXPECT_EQ(seen[1].text, nameShown(folder.path() / "glossary_sorted.txt") + L" was successfully sorted and saved.");
    EXPECT_FALSE(seen[1].hasCancel);
    EXPECT_EQ(form.window(), nullptr);
    // The length that counts is that of the part before the TAB: four for abcd, two for ab. The
    // line without a TAB goes last, although its six characters are more than either.
    EXPECT_EQ(readBytes(folder.path() / "glossary_sorted.txt"), "abcd\ty\r\nab\tx\r\nno tab\r\n");
}

TEST_F(Form1Window, CancelAtAQuestionWritesNothingAndTheWindowStays) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", "no tab\r\nab\tx\r\n");
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }}, {answer(IDCANCEL, &seen)});
    script.stopWhenDone();
    // 7 shows that the script ended the loop and the program was still running.
    EXPECT_EQ(script.run(), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(form.window(), nullptr);
    // The listing holds the input alone, so neither a sorted file nor a temporary one was left in
    // the folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"glossary.txt"});
}

TEST_F(Form1Window, AbsentInputIsReported) {
    const TemporaryFolder folder;
    const auto missing = folder.path() / "missing.txt";
    Script script(form, {[&] { type(wide(missing)); }, [&] { click(Form1::kCommand2); }}, {answer(IDOK, &seen)});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(missing) + L"\r\n does not exist.");
    EXPECT_NE(form.window(), nullptr);
}

TEST_F(Form1Window, EnterInTheTextBoxPressesNothing) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "ab\tx\r\n");
    // If Enter pressed Sort, a box would open that this script has no answer for. The script would
    // then not stop, and the time limit would give 99.
    Script script(form, {[&] { type(wide(input)); }, [&] { key(control(Form1::kText1), VK_RETURN); }}, {});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"g.txt"});
}

// Form1Window already derives from GoogleTest's Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EscapeFromEachControl : public Form1Window, public ::testing::WithParamInterface<int> {};

TEST_P(EscapeFromEachControl, EndsTheProgram) {
    const int id = GetParam();
    Script script(form, {[&] { SetFocus(control(id)); }, [&] { key(control(id), VK_ESCAPE); }}, {});
    // No stopWhenDone() here: if Esc did nothing in one of the controls, the loop would run on to
    // the time limit and give 99.
    EXPECT_EQ(script.run(), 0);
    EXPECT_EQ(form.window(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Controls, EscapeFromEachControl,
                         ::testing::Values(Form1::kText1, Form1::kCommand1, Form1::kCommand2, Form1::kCommand3));

TEST_F(Form1Window, CloseBoxEndsTheProgram) {
    // The command Windows itself gives a window when its close box or the Close item of its menu
    // is used.
    Script script(form, {[&] { PostMessageW(form.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }}, {});
    EXPECT_EQ(script.run(), 0);
    EXPECT_EQ(form.window(), nullptr);
}

TEST_F(Form1Window, ADismissedDialogChangesNothing) {
    std::wstring shownInText1;
    Script script(form, {Script::act([&] { click(Form1::kCommand1); }),
                         Script::reply([&](HWND dialog) { press(dialog, IDCANCEL); }),
                         Script::act([&] {
                             // Read in an action on the window, which runs only once the open-file
                             // dialog has gone, so this is the text after the dismissal.
                             shownInText1 = textOf(control(Form1::kText1));
                             click(Form1::kCommand2);
                         }),
                         Script::reply(answer(IDOK, &seen))});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(shownInText1, L"Enter or browse a file name to sort");
    ASSERT_EQ(seen.size(), 1u);  // FileName is still empty
    EXPECT_EQ(seen[0].text, L"No file has been chosen yet. Press Browse to choose the text file to sort, or enter "
                            L"its full path.");
}

TEST_F(Form1Window, BrowseThenSortAShiftJisGlossaryInAJapaneseFolder) {
    // The glossary below is written as Shift-JIS bytes and the file types are expected in
    // Japanese. Under another code page the comparisons would fail for reasons that have nothing
    // to do with the program, so the test stops here.
    ASSERT_EQ(GetACP(), 932u) << "run under a Japanese locale";
    const TemporaryFolder folder;
    const auto japanese = folder.path() / L"\u7528\u8A9E\u96C6";  // 用語集
    std::filesystem::create_directory(japanese);
    // 日本語 is three characters in six bytes: it sorts after a five-letter source, not before.
    const auto input = japanese / L"\u8F9E\u66F8.txt";  // 辞書.txt
    testing_support::writeBytes(input, "\x93\xFA\x96\x7B\x8C\xEA\tjp\r\nabcde\tx\r\nab\ty\r\n");
    std::wstring shownInText1;
    std::vector<std::wstring> fileTypes;
    Script script(form, {Script::act([&] { click(Form1::kCommand1); }),
                         Script::reply([&](HWND dialog) {
                             // The list of file types is read from the dialog itself, so the
                             // comparison covers what the user sees. Each item has room for 255
                             // characters and its NUL.
                             const HWND types = GetDlgItem(dialog, kFileTypeBox);
                             const int count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
                             for (int i = 0; i < count; ++i) {
                                 wchar_t item[256] = {};
                                 SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                                 fileTypes.emplace_back(item);
                             }
                             // The full path goes into the name box, so it does not matter which
                             // folder the dialog opened in.
                             SetDlgItemTextW(dialog, kFileNameBox, wide(input).c_str());
                             press(dialog, IDOK);
                         }),
                         Script::act([&] {
                             shownInText1 = textOf(control(Form1::kText1));
                             click(Form1::kCommand2);
                         }),
                         Script::reply(answer(IDOK, &seen))});
    EXPECT_EQ(script.run(), 0);
    EXPECT_EQ(fileTypes, (std::vector<std::wstring>{L"\u30C6\u30AD\u30B9\u30C8\u30D5\u30A1\u30A4\u30EB (*.txt)",
                                                 L"\u3059\u3079\u3066\u306E\u30D5\u30A1\u30A4\u30EB(*.*)"}));
    EXPECT_EQ(shownInText1, wide(input));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(japanese / L"\u8F9E\u66F8_sorted.txt") + L" was successfully sorted and saved.");
    // By characters the sources count five, three and two. Counted in bytes, the Japanese one
    // would have six and come first, so this order fails if bytes are counted.
    EXPECT_EQ(readBytes(japanese / L"\u8F9E\u66F8_sorted.txt"), "abcde\tx\r\n\x93\xFA\x96\x7B\x8C\xEA\tjp\r\nab\ty\r\n");
}

TEST_F(Form1Window, SortAUnicodeGlossaryWithJapaneseSourcesAndAQuestion) {
    // Saved as "Unicode text": UTF-16 little-endian with its mark, read so whatever the code page.
    const TemporaryFolder folder;
    using namespace std::string_literals;
    const std::string mark = "\xFF\xFE";
    // The s suffix keeps the length of the literal. Taken as a plain C string, the text would end
    // at its first zero byte, and UTF-16 has one in every ASCII character.
    const std::string japanese = "\xE5\x65\x2C\x67\x9E\x8A\x09\x00j\x00p\x00\r\x00\n\x00"s;  // 日本語 TAB jp
    const std::string fourLetters = "abcd\tx\r\n";
    // Turns ASCII into UTF-16 little-endian by putting a zero byte after each character: "ab"
    // becomes 61 00 62 00. It is wrong for anything beyond ASCII, so the Japanese lines are
    // written out as bytes.
    auto le = [](std::string_view ascii) {
        std::string out;
        for (const char c : ascii) out += std::string{c, '\0'};
        return out;
    };
    const std::string question = "\x9E\x8F\x57\x30\x66\x30\r\x00\n\x00"s;  // 辞して, no TAB
    const auto input = folder.write("glossary.txt", mark + japanese + le(fourLetters) + question + le("ab\ty\r\n"));
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {answer(IDOK, &seen), answer(IDOK, &seen)});
    EXPECT_EQ(script.run(), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, L"No tab is found in the line [\u2068\u8F9E\u3057\u3066\u2069] which can not be descended. Continue or not?");
    EXPECT_EQ(seen[1].text, nameShown(folder.path() / "glossary_sorted.txt") + L" was successfully sorted and saved.");
    // The mark stays in front and the encoding is kept. The sources count four, three and two
    // characters, and the line without a TAB comes last.
    EXPECT_EQ(readBytes(folder.path() / "glossary_sorted.txt"), mark + le(fourLetters) + japanese + le("ab\ty\r\n") + question);
}

TEST_F(Form1Window, EnterPressesTheButtonThatHasTheFocus) {
    bool dialogOpened = false;
    Script script(form, {Script::act([&] {
                             SetFocus(control(Form1::kCommand1));
                             key(control(Form1::kCommand1), VK_RETURN);
                         }),
                         Script::reply([&](HWND dialog) {
                             // A message box has no file name box, so this shows that Enter on
                             // Browse opened the open-file dialog and not some other one.
                             dialogOpened = GetDlgItem(dialog, kFileNameBox) != nullptr;
                             press(dialog, IDCANCEL);
                         }),
                         Script::act([&] {
                             SetFocus(control(Form1::kCommand2));
                             key(control(Form1::kCommand2), VK_RETURN);
                         }),
                         Script::reply(answer(IDOK, &seen)), Script::act([&] {
                             SetFocus(control(Form1::kCommand3));
                             key(control(Form1::kCommand3), VK_RETURN);
                         })});
    EXPECT_EQ(script.run(), 0);
    EXPECT_TRUE(dialogOpened);
    ASSERT_EQ(seen.size(), 1u);
    // rfind with position 0 looks only at the start, so this tests how the message begins.
    EXPECT_EQ(seen[0].text.rfind(L"No file has been chosen yet.", 0), 0u);
    EXPECT_EQ(form.window(), nullptr);
}

// A plain function pointer is enough, as the lambdas below capture nothing. Each builds the text
// to enter from the file's real path, which is known only once the test has made its folder.
struct TypedName {
    const char* name;
    std::wstring (*typed)(const std::filesystem::path& file);
};

// Gives GoogleTest a readable value for its messages. It is found through the argument's type, so
// it must stay in the same namespace as TypedName.
void PrintTo(const TypedName& c, std::ostream* out) { *out << c.name; }

class TypedNames : public Form1Window, public ::testing::WithParamInterface<TypedName> {};

TEST_P(TypedNames, NameTheirFileAndTheMessageGivesTheFullPath) {
    const TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "My Files");
    const auto input = folder.path() / "My Files" / "g.txt";
    testing_support::writeBytes(input, "a\tb\r\nabc\td\r\n");
    const auto savedDir = std::filesystem::current_path();
    // Needed by the relative name, which means something only from this folder. The working folder
    // belongs to the whole process, so the earlier one is kept to be put back.
    std::filesystem::current_path(folder.path());
    const std::wstring typed = GetParam().typed(input);
    std::wstring shown;
    // Pasted, not typed, because one of the names has a TAB in it.
    Script script(form, {[&] { paste(typed); }, [&] {
                             shown = textOf(control(Form1::kText1));
                             click(Form1::kCommand2);
                         }},
                  {answer(IDOK, &seen)});
    EXPECT_EQ(script.run(), 0);
    // Put back before the first fatal assertion, which could leave the function early. Windows
    // does not remove a folder that is a process's working folder, so this must also come before
    // the temporary folder is deleted.
    std::filesystem::current_path(savedDir);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(folder.path() / "My Files" / "g_sorted.txt") + L" was successfully sorted and saved.");
    EXPECT_EQ(readBytes(folder.path() / "My Files" / "g_sorted.txt"), "abc\td\r\na\tb\r\n");
    // Text1 still shows the name with its quotes or spaces: what is stripped for the sort is not
    // stripped from the box.
    EXPECT_EQ(shown, typed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedNames,
    ::testing::Values(TypedName{"QuotedAsCopyAsPathGivesIt", [](const std::filesystem::path& f) { return L"\"" + wide(f) + L"\""; }},
                      TypedName{"WithSpacesAndTabsAround", [](const std::filesystem::path& f) { return L" \t " + wide(f) + L"  "; }},
                      TypedName{"RelativeToTheWorkingFolder", [](const std::filesystem::path&) { return std::wstring(L"My Files\\g.txt"); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReachedText1 {
    const char* name;
    int tabs;  // Tab presses before the path comes: four go round to Text1 again
    bool pasted;
};

void PrintTo(const ReachedText1& c, std::ostream* out) { *out << c.name; }

class TypingReplacesTheInvitation : public Form1Window, public ::testing::WithParamInterface<ReachedText1> {};

TEST_P(TypingReplacesTheInvitation, AndSortTakesWhatWasTyped) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "a\tb\r\nabc\td\r\n");
    std::deque<Script::Step> steps;
    // One Tab per step, as each goes to whatever has the focus by then, and the focus moves only
    // when the loop has handled the Tab before.
    for (int i = 0; i < GetParam().tabs; ++i) steps.push_back([&] { key(GetFocus(), VK_TAB); });
    std::wstring shown;
    bool focusInText1 = false;
    steps.push_back([&] {
        const HWND text1 = control(Form1::kText1);
        focusInText1 = GetFocus() == text1;
        // Unlike type() and paste(), neither branch selects or clears anything first. The
        // invitation disappears only if Form1 itself arranges it, and otherwise the path would be
        // mixed with it and the comparison of shown would fail.
        if (GetParam().pasted) {
            SendMessageW(text1, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide(input).c_str()));
        } else {
            for (const wchar_t c : wide(input)) SendMessageW(text1, WM_CHAR, c, 0);
        }
    });
    steps.push_back([&] {
        shown = textOf(control(Form1::kText1));
        click(Form1::kCommand2);
    });
    Script script(form, steps, {answer(IDOK, &seen)});
    EXPECT_EQ(script.run(), 0);
    EXPECT_TRUE(focusInText1);
    EXPECT_EQ(shown, wide(input));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(folder.path() / "g_sorted.txt") + L" was successfully sorted and saved.");
    EXPECT_EQ(readBytes(folder.path() / "g_sorted.txt"), "abc\td\r\na\tb\r\n");
}

INSTANTIATE_TEST_SUITE_P(Text1, TypingReplacesTheInvitation,
                         ::testing::Values(ReachedText1{"TypedAtStart", 0, false}, ReachedText1{"PastedAtStart", 0, true},
                                           ReachedText1{"TypedAfterTabRound", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An assistive tool sets an edit control's text as the system's accessibility does: WM_SETTEXT.
TEST_F(Form1Window, WhatAnAssistiveToolPutsInText1IsWhatSortTakes) {
    const TemporaryFolder folder;
    // Chosen through Browse first, so that the program already holds a file when the text changes.
    // A sort that used the earlier choice would write chosen_sorted.txt, which the last check
    // rules out.
    const auto chosen = folder.write("chosen.txt", "a\tb\r\n");
    const auto input = folder.write("g.txt", "a\tb\r\nabc\td\r\n");
    Script script(form, {Script::act([&] { click(Form1::kCommand1); }),
                         Script::reply([&](HWND dialog) {
                             SetDlgItemTextW(dialog, kFileNameBox, wide(chosen).c_str());
                             press(dialog, IDOK);
                         }),
                         Script::act([&] {
                             SendMessageW(control(Form1::kText1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(input).c_str()));
                         }),
                         Script::act([&] { click(Form1::kCommand2); }), Script::reply(answer(IDOK, &seen))});
    EXPECT_EQ(script.run(), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(folder.path() / "g_sorted.txt") + L" was successfully sorted and saved.");
    EXPECT_EQ(readBytes(folder.path() / "g_sorted.txt"), "abc\td\r\na\tb\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "chosen_sorted.txt"));
}

namespace {
// What Explorer hands a window that files are dropped on: a DROPFILES block with the names.
HDROP droppedFiles(const std::vector<std::wstring>& names) {
    std::wstring list;
    // Each name ends with a NUL and one more NUL ends the list, so names a and b are stored as a,
    // NUL, b, NUL, NUL. Without the last one a reader would run on past the names.
    for (const auto& name : names) list += name + L'\0';
    list += L'\0';
    // GHND gives movable memory, which the clipboard requires, filled with zeros, so the fields
    // not set below are 0. Nothing here frees the block: it goes with its handle to whoever
    // receives it.
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The names are found by this offset in bytes from the start of the block, and so follow the
    // header directly. fWide says that they are UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
}  // namespace

TEST_F(Form1Window, ADroppedFileIsChosenAndAFolderChangesNothing) {
    const TemporaryFolder folder;
    const auto first = folder.write("first.txt", "a\tb\r\nabc\td\r\n");
    const auto second = folder.write("second.txt", "x\ty\r\n");
    std::filesystem::create_directory(folder.path() / "sub");
    std::wstring afterFolder, afterFiles;
    Script script(form, {Script::act([&] {
                             PostMessageW(form.window(), WM_DROPFILES,
                                          reinterpret_cast<WPARAM>(droppedFiles({wide(folder.path() / "sub")})), 0);
                         }),
                         Script::act([&] {
                             // Read one action after the drop was posted, when the window has
                             // handled it. Reading in the same action would show the text from
                             // before the drop, and the test would pass even if folders were
                             // taken.
                             afterFolder = textOf(control(Form1::kText1));
                             // Two files in one drop: the first is chosen and the second ignored,
                             // as the missing second_sorted.txt shows.
                             PostMessageW(form.window(), WM_DROPFILES,
                                          reinterpret_cast<WPARAM>(droppedFiles({wide(first), wide(second)})), 0);
                         }),
                         Script::act([&] {
                             afterFiles = textOf(control(Form1::kText1));
                             click(Form1::kCommand2);
                         }),
                         Script::reply(answer(IDOK, &seen))});
    EXPECT_EQ(script.run(), 0);
    EXPECT_EQ(afterFolder, L"Enter or browse a file name to sort");
    EXPECT_EQ(afterFiles, wide(first));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(folder.path() / "first_sorted.txt") + L" was successfully sorted and saved.");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "second_sorted.txt"));
}

TEST_F(Form1Window, BrowseOpensInTheFolderOfTheFileChosenLast) {
    const TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "one");
    const auto first = folder.path() / "one" / "g.txt";
    testing_support::writeBytes(first, "a\tb\r\n");
    std::wstring openedIn;
    Script script(form, {Script::act([&] { click(Form1::kCommand1); }),
                         Script::reply([&](HWND dialog) {
                             SetDlgItemTextW(dialog, kFileNameBox, wide(first).c_str());
                             press(dialog, IDOK);
                         }),
                         Script::act([&] { click(Form1::kCommand1); }),
                         Script::reply([&](HWND dialog) {
                             // The dialog is asked for the folder it shows, and is then cancelled,
                             // so the second visit chooses nothing.
                             wchar_t path[MAX_PATH] = {};
                             SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
                             openedIn = path;
                             press(dialog, IDCANCEL);
                         })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(std::filesystem::path(openedIn), folder.path() / "one");
}

namespace {
// So many lines, read in the very small blocks the tests set, keep the sort busy long enough for
// the progress window to open and be answered.
std::string slowGlossary() { return testing_support::glossaryOfLines(100000); }

// Looks through children at every depth and stops at the first match. The callback cannot capture,
// so the wanted class and the result are carried in one struct whose address goes through the
// LPARAM.
bool hasChildOfClass(HWND window, const wchar_t* kind) {
    struct Search {
        const wchar_t* kind;
        bool found;
    } search{kind, false};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (_wcsicmp(name, s->kind) == 0) s->found = true;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}  // namespace

TEST_F(Form1Window, ALongSortShowsItsProgressAndCancelThereLeavesEveryFileAsItWas) {
    const TemporaryFolder folder;
    const auto input = folder.write("big.txt", slowGlossary());
    // An older result under the output's name, to show that a cancelled sort neither replaces nor
    // deletes it.
    const auto output = folder.write("big_sorted.txt", "the earlier sorted file\r\n");
    sorting::SortOptions slow;
    // Reading four bytes at a time makes the sort slow without making the file huge.
    slow.readBlockSize = 4;
    form.setSortOptions(slow);
    std::wstring caption, barNamedBy;  // the system's accessibility names the bar by the text before it
    bool hasBar = false, form1Disabled = false, form1EnabledAfter = false;
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] { click(Form1::kCommand2); }),
                         Script::reply([&](HWND progress) {
                             caption = textOf(progress);
                             hasBar = hasChildOfClass(progress, L"msctls_progress32");
                             const HWND bar = FindWindowExW(progress, nullptr, L"msctls_progress32", nullptr);
                             barNamedBy = textOf(GetWindow(bar, GW_HWNDPREV));
                             // Read while the progress window is open, as Form1 should take no
                             // input just then; the last action reads it again after that window
                             // has gone.
                             form1Disabled = !IsWindowEnabled(form.window());
                             press(progress, IDCANCEL);
                         }),
                         Script::act([&] { form1EnabledAfter = IsWindowEnabled(form.window()) != FALSE; })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(caption, L"Sort Sources");
    EXPECT_TRUE(hasBar);
    // The path stands between U+2068 and U+2069, which isolate its writing direction from the
    // sentence around it. The messages that quote a line use the same pair.
    EXPECT_EQ(barNamedBy, L"Sorting \u2068" + wide(input) + L"\u2069 \u2026");
    EXPECT_TRUE(form1Disabled);
    EXPECT_TRUE(form1EnabledAfter);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"big.txt", "big_sorted.txt"}));
    EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
}

struct Form1Place {
    const char* name;
    double x, y;  // of Form1's top left corner, as shares of the work area's width and height
};

void PrintTo(const Form1Place& place, std::ostream* out) { *out << place.name; }

class ProgressWindowPlace : public Form1Window, public ::testing::WithParamInterface<Form1Place> {};

TEST_P(ProgressWindowPlace, IsWhollyWithinTheWorkArea) {
    const TemporaryFolder folder;
    const auto input = folder.write("big.txt", slowGlossary());
    sorting::SortOptions slow;
    slow.readBlockSize = 4;
    form.setSortOptions(slow);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The shares count from the work area's own corner, which is not 0, 0 where a taskbar lies at
    // the left or top. With a work area 1920 wide starting at 0, the share 0.8 gives 1536.
    const int x = work.left + static_cast<int>(GetParam().x * (work.right - work.left));
    const int y = work.top + static_cast<int>(GetParam().y * (work.bottom - work.top));
    // SWP_NOSIZE makes the two zeros for width and height count for nothing.
    SetWindowPos(form.window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT placed{};
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] { click(Form1::kCommand2); }),
                         Script::reply([&](HWND progress) {
                             GetWindowRect(progress, &placed);
                             press(progress, IDCANCEL);
                         })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    RECT inside{};
    // In the second case part of Form1 lies beyond the work area, so a progress window placed by
    // Form1's position alone could do so too. The whole rectangle has to be inside, not just some
    // of it.
    EXPECT_TRUE(IntersectRect(&inside, &placed, &work) && EqualRect(&inside, &placed))
        << "progress window at " << placed.left << "," << placed.top << " to " << placed.right << "," << placed.bottom;
}

INSTANTIATE_TEST_SUITE_P(Form1, ProgressWindowPlace,
                         ::testing::Values(Form1Place{"AtTheTopOfTheScreen", 0.2, 0.0},
                                           Form1Place{"PartlyOffTheBottomRight", 0.8, 0.95}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Window, AShortSortShowsNoProgressWindow) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "ab\tx\r\n");
    // Starts as true, so the test also fails if the handler never runs.
    bool progressShown = true;
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {[&](HWND box) {
                      // Looked for while the closing box is open. openDialog() cannot answer this,
                      // as it returns just one window of either kind.
                      progressShown = FindWindowW(ProgressWindow::kClassName, nullptr) != nullptr;
                      // Calls the handler that answer() makes at once, so that this box is noted
                      // and closed like the others.
                      answer(IDOK, &seen)(box);
                  }});
    EXPECT_EQ(script.run(), 0);
    EXPECT_FALSE(progressShown);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(folder.path() / "g_sorted.txt") + L" was successfully sorted and saved.");
}

TEST_F(Form1Window, CarriesItsManifestVersionAndIcon) {
    // The manifest: themed controls and each monitor's own scale.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    // A resource has no terminating NUL, so its size has to be given for the string.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                               SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("<longPathAware"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10 and 11

    // The version, as Explorer's Properties read it from SortSources.exe, is the CMake project's.
    const std::wstring program = sorting::widen(SORT_SOURCES_EXE);
    const wchar_t* self = program.c_str();
    std::vector<char> info(GetFileVersionInfoSizeW(self, nullptr));
    // The size is 0, and the vector empty, when the program carries no version information.
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()));
    wchar_t* value = nullptr;
    UINT length = 0;
    // The value returned points into info, so the vector must stay alive and unchanged as long as
    // value is read.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&value),
                               &length));
    // The empty wide literal joined in front makes the macro's narrow literal a wide one.
    EXPECT_EQ(std::wstring(value), L"" SORT_SOURCES_VERSION);
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName", reinterpret_cast<void**>(&value),
                               &length));
    EXPECT_EQ(std::wstring(value), L"Sort Sources");

    // The program carries the icon and the manifest the window tests carry.
    const HMODULE file = LoadLibraryExW(self, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // Loaded as data only, so none of the program's code runs; that is enough to look up its
    // resources.
    ASSERT_NE(file, nullptr);
    EXPECT_NE(FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
    EXPECT_NE(FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);  // RT_MANIFEST
    FreeLibrary(file);

    // The window's class shows the program's own icon, not the system's generic one.
    const auto classIcon = reinterpret_cast<HICON>(GetClassLongPtrW(form.window(), GCLP_HICON));
    // With LR_SHARED Windows hands out the same handle for the same resource and size, so
    // comparing handles compares icons. A shared icon must not be destroyed, and so nothing here
    // does it.
    EXPECT_EQ(classIcon, LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    EXPECT_NE(classIcon, LoadIconW(nullptr, IDI_APPLICATION));
}

TEST_F(Form1Window, MovedToAMonitorOfAnotherScaleItIsLaidOutAgain) {
    // 125 %, 120 dots per inch: the window still fits the tests' screen.
    auto fontHeight = [](HWND control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        // The height is negative when the font was made by character height, so the size alone is
        // compared.
        return std::abs(font.lfHeight);
    };
    const long before = fontHeight(control(Form1::kCommand1));
    RECT suggested{40, 30, 40 + 900, 30 + 180};
    // Sent directly, with the new scale in both words and the suggested frame in the LPARAM, as
    // Windows does when a window changes monitors. No second monitor is needed, and the layout is
    // complete when the call returns.
    SendMessageW(form.window(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(form.window(), &client);
    EXPECT_EQ(client.right, 893);  // 10710 twips at 120 dots per inch
    // At 120 dots per inch a pixel is 12 twips, so the 1635 twips of the design are 136.25 pixels.
    // Browse follows in the same way: 9720, 720, 855 and 300 twips give 810, 60, 71 and 25.
    EXPECT_EQ(client.bottom, 136);
    RECT r{};
    GetWindowRect(control(Form1::kCommand1), &r);
    MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 810);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 71);
    EXPECT_EQ(r.bottom - r.top, 25);
    // The font grows by 120 / 96, or 5 / 4, and one pixel is allowed for rounding: from 12 pixels
    // the new height must be at least 14.
    EXPECT_GE(fontHeight(control(Form1::kCommand1)), before * 5 / 4 - 1);
    RECT frame{};
    GetWindowRect(form.window(), &frame);
    // The corner comes from the suggested frame, while the client size checked above comes from
    // the design.
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
}

namespace {
// Explorer's drag data: the files as CF_HDROP, read back through OLE as a drop target gets it.
IDataObject* draggedFiles(const std::vector<std::wstring>& names) {
    // Returns null when the clipboard cannot be opened, for instance while another program has it
    // open. Otherwise what was on it is replaced.
    if (!OpenClipboard(nullptr)) return nullptr;
    EmptyClipboard();
    // The clipboard owns the block from here on. It is closed before OLE is asked for the data,
    // which has to open it again.
    SetClipboardData(CF_HDROP, droppedFiles(names));
    CloseClipboard();
    IDataObject* data = nullptr;
    // The caller holds a reference to the object and must release it.
    return SUCCEEDED(OleGetClipboard(&data)) ? data : nullptr;
}
}  // namespace

TEST_F(Form1Window, TheCursorTakesAFileAndRefusesAFolder) {
    const TemporaryFolder folder;
    const auto file = folder.write("g.txt", "a\tb\r\n");
    std::filesystem::create_directory(folder.path() / "sub");
    IDropTarget& target = form.dropTarget();
    const POINTL at{100, 50};
    struct Offer {
        std::wstring name;
        DWORD expected;
    };
    // The folder comes first and the file last, so the text read after the loop is the file's path
    // only if the file was taken.
    for (const Offer& offer : {Offer{wide(folder.path() / "sub"), static_cast<DWORD>(DROPEFFECT_NONE)},
                               Offer{wide(file), static_cast<DWORD>(DROPEFFECT_COPY)}}) {
        IDataObject* data = draggedFiles({offer.name});
        ASSERT_NE(data, nullptr);
        // The effect goes both ways: in come the effects the source allows, out comes the one the
        // target picks. It is therefore set to COPY again before each call, or a refusal would be
        // passed on as the next call's input.
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(target.DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
        EXPECT_EQ(effect, offer.expected) << std::filesystem::path(offer.name).string();
        effect = DROPEFFECT_COPY;
        target.DragOver(MK_LBUTTON, at, &effect);
        EXPECT_EQ(effect, offer.expected);
        effect = DROPEFFECT_COPY;
        // The folder is dropped too, after the target has refused it. The key state is 0, as the
        // mouse button is up by then.
        target.Drop(data, 0, at, &effect);
        data->Release();
    }
    EXPECT_EQ(textOf(control(Form1::kText1)), wide(file));
}

namespace {
// True when inner lies wholly in outer, shared edges included. An empty inner gives false, as
// IntersectRect fails for it, so a rectangle that was never filled in does not pass by accident.
bool within(const RECT& inner, const RECT& outer) {
    RECT both{};
    return IntersectRect(&both, &inner, &outer) && EqualRect(&both, &inner);
}

RECT screenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// A message box as the user meets it: where it and its buttons are, and what its text is.
struct BoxSeen {
    std::wstring caption, text;
    // All in screen coordinates, so that they can be compared with each other. cancel stays empty
    // for a box without that button, and hasCancel must be asked first.
    RECT box{}, work{}, ok{}, cancel{}, textRect{};
    bool hasCancel = false, scrolls = false, hasIcon = false, okIsDefault = false, focusOnOk = false;
    bool readOnlyText = false, programIcon = false;
};

// Does the work of answer() for the tests of the box's shape, where the places and styles count as
// well. The record must outlive the script's run.
Script::Handler look(BoxSeen* seen, int button) {
    return [seen, button](HWND box) {
        seen->caption = textOf(box);
        const HWND text = GetDlgItem(box, kMessageBoxText);
        seen->text = textOf(text);
        seen->box = screenRectOf(box);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // The work area is that of the monitor the box is on, which need not be the primary one.
        GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
        seen->work = monitor.rcWork;
        seen->ok = screenRectOf(GetDlgItem(box, IDOK));
        seen->hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
        if (seen->hasCancel) seen->cancel = screenRectOf(GetDlgItem(box, IDCANCEL));
        seen->textRect = screenRectOf(text);
        seen->scrolls = (GetWindowLongPtrW(text, GWL_STYLE) & WS_VSCROLL) != 0;
        seen->readOnlyText = (GetWindowLongPtrW(text, GWL_STYLE) & ES_READONLY) != 0;
        seen->hasIcon = false;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            // The low style bits mean something different for each window class: a button may have
            // the same value there as an icon has. So the class is checked as well, and
            // STM_GETICON shows that an icon is really set.
            if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                SendMessageW(child, STM_GETICON, 0, 0) != 0) {
                wchar_t kind[16] = {};
                GetClassNameW(child, kind, 16);
                if (_wcsicmp(kind, L"Static") == 0) seen->hasIcon = true;
            }
        }
        seen->okIsDefault = (GetWindowLongPtrW(GetDlgItem(box, IDOK), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        seen->focusOnOk = GetFocus() == GetDlgItem(box, IDOK);
        seen->programIcon = reinterpret_cast<HICON>(SendMessageW(box, WM_GETICON, ICON_BIG, 0)) ==
                            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTSIZE | LR_SHARED);
        // Comes last, as everything above asks windows that are gone once the box closes.
        press(box, button);
    };
}

struct LongText {
    const char* name;
    bool question;
};

void PrintTo(const LongText& c, std::ostream* out) { *out << c.name; }

class BoxesFit : public Form1Window, public ::testing::WithParamInterface<LongText> {};
}  // namespace

// A 1 MiB line without a TAB, and the closing message of a 400-character path: the box and its
// buttons inside the work area, the text whole, the long one scrolling.
TEST_P(BoxesFit, InsideTheWorkAreaWithTheirButtonsAndTheWholeText) {
    const TemporaryFolder folder;
    std::filesystem::path input;
    std::wstring expectedStart, expectedEnd;
    if (GetParam().question) {
        // 1 << 20 is 1,048,576 letters with no TAB, so the program has to ask about this line, far
        // longer than a box could show at once.
        input = folder.write("long.txt", std::string(std::size_t{1} << 20, 'w') + "\r\nab\tx\r\n");
        expectedStart = L"No tab is found in the line [\u2068www";
        expectedEnd = L"www\u2069] which can not be descended. Continue or not?";
    } else {
        std::filesystem::path deep = folder.path();
        while (deep.native().size() < 380) deep /= L"a-folder-with-a-long-name";
        deep /= std::wstring(394 - deep.native().size(), L'x');
        std::filesystem::create_directories(deep);
        input = deep / "g.txt";
        testing_support::writeBytes(input, "ab\tx\r\n");
        expectedStart = nameShown(deep / "g_sorted.txt") + L" was successfully sorted and saved.";
        expectedEnd = L"saved.";
        // Makes sure that the path is really as long as the case claims, well beyond the 260
        // characters of MAX_PATH.
        ASSERT_GE(wide(deep / "g_sorted.txt").size(), 400u);
    }
    BoxSeen box;
    Script script(form, {[&] { paste(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {look(&box, GetParam().question ? IDCANCEL : IDOK)});
    // The question is answered with Cancel, so the program stays and the script has to end the
    // loop. The other case is a sort that succeeds and ends the program.
    if (GetParam().question) script.stopWhenDone();
    EXPECT_EQ(script.run(), GetParam().question ? 7 : 0);
    EXPECT_TRUE(within(box.box, box.work)) << "box " << box.box.left << "," << box.box.top << " to " << box.box.right
                                          << "," << box.box.bottom;
    EXPECT_TRUE(within(box.ok, box.box) && within(box.ok, box.work)) << "OK out of reach";
    EXPECT_EQ(box.hasCancel, GetParam().question);
    if (box.hasCancel) {
        EXPECT_TRUE(within(box.cancel, box.box) && within(box.cancel, box.work)) << "Cancel out of reach";
    }
    EXPECT_TRUE(within(box.textRect, box.box));
    EXPECT_EQ(box.text.rfind(expectedStart, 0), 0u) << sorting::narrow(box.text.substr(0, 80));
    ASSERT_GE(box.text.size(), expectedEnd.size());
    // The start and the end are compared apart, as the question gives only a part of the long
    // line. The end shows that the sentence after the quoted line was not lost.
    EXPECT_EQ(box.text.substr(box.text.size() - expectedEnd.size()), expectedEnd);
    if (GetParam().question) {
        EXPECT_GT(box.text.size(), std::size_t{64} << 10);  // the 64 KiB the question gives, not cut
        EXPECT_TRUE(box.scrolls);
    } else {
        EXPECT_EQ(box.text, expectedStart);
        EXPECT_FALSE(box.scrolls);  // a few wrapped lines need no scrolling
    }
}

INSTANTIATE_TEST_SUITE_P(Form1, BoxesFit,
                         ::testing::Values(LongText{"QuestionOfAOneMebibyteLine", true},
                                           LongText{"SuccessOfAFourHundredCharacterPath", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// As the system's box: the caption, the question icon only where Cancel is, OK the default with
// the focus, the text read-only (selectable, copyable), the program's icon for the task switcher.
TEST_F(Form1Window, BoxesAreTheSystemsBoxesInShape) {
    const TemporaryFolder folder;
    // The line without a TAB brings up the question, and OK there leads to the closing message, so
    // one run shows both kinds of box.
    const auto input = folder.write("g.txt", "no tab\r\nab\tx\r\n");
    BoxSeen question, closing;
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {look(&question, IDOK), look(&closing, IDOK)});
    EXPECT_EQ(script.run(), 0);
    for (const BoxSeen* box : {&question, &closing}) {
        EXPECT_EQ(box->caption, L"Sort Sources");
        EXPECT_TRUE(box->okIsDefault);
        EXPECT_TRUE(box->focusOnOk);
        EXPECT_TRUE(box->readOnlyText);
        EXPECT_TRUE(box->programIcon);
    }
    EXPECT_TRUE(question.hasIcon);
    EXPECT_TRUE(question.hasCancel);
    EXPECT_FALSE(closing.hasIcon);
    EXPECT_FALSE(closing.hasCancel);
    EXPECT_EQ(question.text, L"No tab is found in the line [\u2068no tab\u2069] which can not be descended. Continue or not?");
    EXPECT_EQ(closing.text, nameShown(folder.path() / "g_sorted.txt") + L" was successfully sorted and saved.");
}

TEST_F(Form1Window, ANulInALineShowsTheWholeLineAndTheSentenceAfterIt) {
    const TemporaryFolder folder;
    using namespace std::string_literals;
    // The s suffix again, for the NUL in the middle: without it the line would be just abc.
    const std::string line = "abc\0def after NUL, no tab here"s;
    const auto input = folder.write("zero.txt", line + "\r\nab\tx\r\n");
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }},
                  {answer(IDOK, &seen), answer(IDOK, &seen)});
    EXPECT_EQ(script.run(), 0);
    ASSERT_EQ(seen.size(), 2u);
    // A window's text ends at its first NUL, so the message shows the symbol U+2400 in its place.
    // The saved file, compared below, keeps the real NUL.
    EXPECT_EQ(seen[0].text,
              L"No tab is found in the line [\u2068abc\u2400def after NUL, no tab here\u2069] which can not be descended. Continue or not?");
    EXPECT_EQ(readBytes(folder.path() / "zero_sorted.txt"), "ab\tx\r\n" + line + "\r\n");
}

namespace {
struct KeyPress {
    WPARAM key;
    bool held;  // a repeat of a key already down
};

struct KeysAtAQuestion {
    const char* name;
    std::vector<KeyPress> keys;
    bool sorted;  // else stopped there, nothing written
};

void PrintTo(const KeysAtAQuestion& c, std::ostream* out) { *out << c.name; }

// Bit 30 of the LPARAM says that the key was already down, which is how Windows marks the repeats
// of a held key. So 0x40000001 is a repeat and 1 a fresh press.
void send(HWND target, const KeyPress& press) {
    PostMessageW(target, WM_KEYDOWN, press.key, press.held ? 0x40000001 : 1);
    PostMessageW(target, WM_KEYUP, press.key, 0xC0000001);
}

// Presses keys one after the other, each where the focus is by the time it comes.
class KeyChain {
public:
    // Only sets the keys and a timer and returns at once, so a dialog's handler can call it and
    // the dialog's own loop then delivers the keys. The state is static, as the timer callback is
    // given no pointer, so only one chain can run at a time.
    static void start(std::vector<KeyPress> keys) {
        keys_ = std::move(keys);
        next_ = 0;
        // The 60 milliseconds between keys give the window time to act on one, such as moving the
        // focus for Tab, before the next is aimed.
        timer_ = SetTimer(nullptr, 0, 60, &tick);
    }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        // The timer ends itself on the tick after the last key.
        if (next_ >= keys_.size()) {
            KillTimer(nullptr, timer_);
            return;
        }
        // The focus is looked up at each tick, so in Tab then Enter the Enter goes to Cancel,
        // where Tab has moved the focus.
        send(GetFocus(), keys_[next_++]);
    }
    static inline std::vector<KeyPress> keys_;
    static inline std::size_t next_ = 0;
    static inline UINT_PTR timer_ = 0;
};

class KeysAtTheQuestion : public Form1Window, public ::testing::WithParamInterface<KeysAtAQuestion> {};
}  // namespace

TEST_P(KeysAtTheQuestion, AnswerAsOnTheSystemsBox) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "no tab\r\nab\tx\r\n");
    // The handler starts the keys without pressing a button itself, so the question closes only if
    // the keys close it.
    std::deque<Script::Action> actions{Script::act([&] { type(wide(input)); }), Script::act([&] { click(Form1::kCommand2); }),
                                       Script::reply([&](HWND) { KeyChain::start(GetParam().keys); })};
    // Only a sort that goes on has a closing message to answer. If a held Enter did press OK, that
    // message would open without an answer here, and the status would be 99 instead of 7.
    if (GetParam().sorted) actions.push_back(Script::reply(answer(IDOK, &seen)));
    Script script(form, actions);
    if (!GetParam().sorted) script.stopWhenDone();
    EXPECT_EQ(script.run(), GetParam().sorted ? 0 : 7);
    EXPECT_EQ(std::filesystem::exists(folder.path() / "g_sorted.txt"), GetParam().sorted);
    if (!GetParam().sorted) {
        EXPECT_NE(form.window(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysAtTheQuestion,
    ::testing::Values(KeysAtAQuestion{"EnterPressesOk", {{VK_RETURN, false}}, true},
                      KeysAtAQuestion{"SpacePressesTheFocusedOk", {{VK_SPACE, false}}, true},
                      KeysAtAQuestion{"EscAnswersCancel", {{VK_ESCAPE, false}}, false},
                      KeysAtAQuestion{"TabThenEnterPressesCancel", {{VK_TAB, false}, {VK_RETURN, false}}, false},
                      KeysAtAQuestion{"HeldEnterFromBeforePressesNothing", {{VK_RETURN, true}, {VK_ESCAPE, false}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct HeldKey {
    const char* name;
    int control;
    WPARAM key;
};

void PrintTo(const HeldKey& c, std::ostream* out) { *out << c.name; }

class HeldKeyOnForm1 : public Form1Window, public ::testing::WithParamInterface<HeldKey> {};
}  // namespace

// The repeats of a key held since a box or the progress window ended press nothing in Form1.
TEST_P(HeldKeyOnForm1, NeitherSortsNorEnds) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "no tab\r\nab\tx\r\n");
    // The focus is set one action earlier, so it has settled on the control when the repeat
    // arrives. The repeat comes without a first press, as it does when the key went down in a
    // window that has closed since.
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] { SetFocus(control(GetParam().control)); }),
                         Script::act([&] { send(control(GetParam().control), {GetParam().key, true}); })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_NE(form.window(), nullptr);
    // Together with the status 7 this shows both halves of the rule: nothing was sorted, and the
    // program did not end.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"g.txt"});
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyOnForm1,
                         ::testing::Values(HeldKey{"EnterOnSort", Form1::kCommand2, VK_RETURN},
                                           HeldKey{"SpaceOnSort", Form1::kCommand2, VK_SPACE},
                                           HeldKey{"EscInText1", Form1::kText1, VK_ESCAPE},
                                           HeldKey{"EnterOnCancel", Form1::kCommand3, VK_RETURN}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// A real click, as the mouse gives it to a button.
void mouseClick(HWND button) {
    // The point 5, 5 is in the button's own coordinates. A button counts a click only if the
    // release falls inside it as well, so both messages carry the same point.
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
}  // namespace

TEST_F(Form1Window, EnterOnTheProgressWindowsCancelStopsTheSort) {
    const TemporaryFolder folder;
    const auto input = folder.write("big.txt", slowGlossary());
    sorting::SortOptions slow;
    slow.readBlockSize = 4;
    form.setSortOptions(slow);
    bool focusOnCancel = false;
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] { click(Form1::kCommand2); }),
                         Script::reply([&](HWND progress) {
                             focusOnCancel = GetFocus() == GetDlgItem(progress, IDCANCEL);
                             // A fresh press of Enter, sent to whatever has the focus. Unlike
                             // press(), it tests the way from the key to the button and not just
                             // what the button's command does.
                             send(GetFocus(), {VK_RETURN, false});
                         })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_TRUE(focusOnCancel);
    EXPECT_NE(form.window(), nullptr);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"big.txt"});
}

// Clicks on Form1's Sort and Cancel, and Esc, while the sort runs: no second sort, no end; only
// the progress window's Cancel stops it.
TEST_F(Form1Window, ClicksAndKeysDuringASortStartNothing) {
    const TemporaryFolder folder;
    const auto input = folder.write("big.txt", slowGlossary());
    sorting::SortOptions slow;
    slow.readBlockSize = 4;
    form.setSortOptions(slow);
    int progressWindows = 0;
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] {
                             click(Form1::kCommand2);
                             // Both clicks are in the queue before the first is handled, so the
                             // second reaches Form1 when a sort has already been asked for.
                             mouseClick(control(Form1::kCommand2));  // before the progress window is there
                         }),
                         Script::reply([&](HWND progress) {
                             ++progressWindows;
                             mouseClick(control(Form1::kCommand2));
                             mouseClick(control(Form1::kCommand3));
                             click(Form1::kCommand3);
                             send(control(Form1::kCommand2), {VK_RETURN, false});
                             send(control(Form1::kText1), {VK_ESCAPE, false});
                             PostMessageW(form.window(), WM_CLOSE, 0, 0);
                             // Posted after the others to the same thread, so they are ahead of it
                             // in the queue and come while the progress window is still open.
                             press(progress, IDCANCEL);
                         })});
    script.stopWhenDone();  // a second progress window would wait, unanswered, until the time is up
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(progressWindows, 1);
    EXPECT_NE(form.window(), nullptr);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"big.txt"});
}

// Moved to a monitor of another scale, the progress window takes that scale's size and font.
TEST_F(Form1Window, TheProgressWindowFollowsItsMonitorsScale) {
    const TemporaryFolder folder;
    const auto input = folder.write("big.txt", slowGlossary());
    sorting::SortOptions slow;
    slow.readBlockSize = 4;
    form.setSortOptions(slow);
    RECT before{}, after{}, cancel{};
    Script script(form, {Script::act([&] { type(wide(input)); }), Script::act([&] { click(Form1::kCommand2); }),
                         Script::reply([&](HWND progress) {
                             GetClientRect(progress, &before);
                             RECT suggested{20, 20, 20 + 700, 20 + 300};
                             // Sent, so the window has taken its new size when it is measured on
                             // the next line.
                             SendMessageW(progress, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
                             GetClientRect(progress, &after);
                             cancel = screenRectOf(GetDlgItem(progress, IDCANCEL));
                             // The button's screen rectangle becomes one in the progress window's
                             // client coordinates, which the comparison with its client area
                             // needs.
                             MapWindowPoints(nullptr, progress, reinterpret_cast<POINT*>(&cancel), 2);
                             press(progress, IDCANCEL);
                         })});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    EXPECT_EQ(after.right, 880);  // 440 pixels at 96 dots per inch, at 192
    // The height is only compared with the earlier one, as it has no fixed value here.
    EXPECT_GT(after.bottom, before.bottom);
    EXPECT_TRUE(within(cancel, after));
}

// What cannot be sorted or saved is told at once, before any question, and changes nothing.
TEST_F(Form1Window, AFolderNamedAsTheInputIsToldAsAFolder) {
    const TemporaryFolder folder;
    const auto input = folder.path() / "glossary.txt";
    // A folder whose name looks like a text file's, so the program must find out what it is and
    // cannot go by the extension.
    std::filesystem::create_directory(input);
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }}, {answer(IDOK, &seen)});
    script.stopWhenDone();
    EXPECT_EQ(script.run(), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, nameShown(input) + L"\r\nis a folder, not a file, so it cannot be sorted.\r\n"
                                               L"Nothing was saved, and no file was changed.");
    EXPECT_FALSE(seen[0].hasCancel);
    EXPECT_NE(form.window(), nullptr);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"glossary.txt"});
}

TEST_F(Form1Window, AReadOnlyOldSortedFileIsToldBeforeAnyQuestion) {
    const TemporaryFolder folder;
    // The input has a line without a TAB on purpose: it would bring up a question if the output
    // were not checked first.
    const auto input = folder.write("g.txt", "no tab\r\nab\tx\r\n");
    const auto output = folder.write("g_sorted.txt", "the earlier sorted file\r\n");
    ASSERT_TRUE(SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY));
    Script script(form, {[&] { type(wide(input)); }, [&] { click(Form1::kCommand2); }}, {answer(IDOK, &seen)});
    script.stopWhenDone();
    // The status is kept and compared later, so that the attribute is cleared before any assertion
    // can leave the test.
    const int status = script.run();
    SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
    EXPECT_EQ(status, 7);
    ASSERT_EQ(seen.size(), 1u);  // the only box: no question came before it
    EXPECT_EQ(seen[0].text, nameShown(output) + L"\r\nis read-only, so the sorted lines cannot be saved under this name.\r\n"
                                                L"Nothing was saved, and no file was changed.");
    EXPECT_FALSE(seen[0].hasCancel);
    EXPECT_NE(form.window(), nullptr);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"g.txt", "g_sorted.txt"}));
    // The old file still has its contents, which the listing of names alone would not show.
    EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
}
