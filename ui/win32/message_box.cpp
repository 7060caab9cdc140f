#include "message_box.h"

#include "dialog_keys.h"
#include "form1_design.h"
#include "message_box_design.h"
#include "monitor.h"
#include "resource_ids.h"
#include "sort_command.h"
#include "platform/wide_text.h"

#include <algorithm>
#include <array>

using sorting::widen;

namespace {

constexpr int kIcon = 0x11;
// Beyond this many characters the text is given the widest room without measuring it first.
constexpr std::size_t kMeasuredAtMost = 8192;
// The system's edit control takes minutes to wrap a paragraph of tens of thousands of characters
// (one long line without a TAB): a text with a paragraph this long keeps each on one line, and
// the box scrolls both ways.
constexpr std::size_t kWrappedAtMost = 4096;

bool hasLongParagraph(const std::wstring& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        if (end - start > kWrappedAtMost) return true;
        start = end + 1;
    }
    return false;
}

// An edit control ends its text at a NUL: a NUL the text carries shows as its visible picture.
std::wstring shownText(const std::string& utf8) {
    std::wstring text = widen(utf8);
    std::replace(text.begin(), text.end(), L'\0', L'\u2400');
    return text;
}

// One box while it is open: owns its window, fonts and icon; answer_ is 0 until a button, Esc or
// the close box ends it.
class MessageBoxWindow {
public:
    MessageBoxWindow(HWND owner, std::wstring text, bool question)
        : owner_(owner), text_(std::move(text)), question_(question), unwrapped_(hasLongParagraph(text_)) {}
    ~MessageBoxWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
        DeleteObject(font_);
        if (icon_ != nullptr) DestroyIcon(icon_);
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    int run();

private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    // Sizes and places the box for `dpi`: at `suggested` when the system moved it to another
    // monitor, else over the owner.
    void layOut(UINT dpi, const RECT* suggested);
    HWND createTextBox(bool scrolls);
    int captionWidth(UINT dpi) const;
    bool handleKey(const MSG& message);
    void finish(int id) { answer_ = (id == IDCANCEL && question_) ? IDCANCEL : IDOK; }

    HWND owner_;
    std::wstring text_;
    bool question_;
    bool unwrapped_;  // each paragraph on one line, scrolling sideways
    HWND window_ = nullptr;
    HWND textBox_ = nullptr;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr;
    int answer_ = 0;
};

// A dialog template with no controls: the box is a dialog of the system's class, its controls made
// in pixels for the monitor's scale.
HWND createEmptyDialog(HWND owner, DLGPROC procedure, LPARAM data) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    alignas(DWORD) std::array<WORD, 12> words{};
    words[0] = LOWORD(style);
    words[1] = HIWORD(style);
    words[2] = LOWORD(WS_EX_CONTROLPARENT);
    words[3] = HIWORD(WS_EX_CONTROLPARENT);
    // No controls, no menu, the dialog class, no title yet: all zero.
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                      owner, procedure, data);
}

int MessageBoxWindow::run() {
    create();
    if (window_ == nullptr) return IDCANCEL;  // no box could be shown: nothing is written
    const bool ownerWasEnabled = owner_ != nullptr && IsWindowEnabled(owner_);
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetFocus(GetDlgItem(window_, IDOK));
    MSG message{};
    while (answer_ == 0) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {  // the program is ending: for the loop that runs once the box is gone
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            answer_ = question_ ? IDCANCEL : IDOK;
            break;
        }
        if (dialog_keys::isHeldRepeat(message) || handleKey(message)) continue;
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The owner is enabled before the box goes, so that it is active again at once.
    if (ownerWasEnabled) EnableWindow(owner_, TRUE);
    DestroyWindow(window_);
    window_ = nullptr;
    return answer_;
}

// Enter presses the button that has the focus, OK elsewhere; Esc answers as the close box does,
// also from the text, which as an edit control would keep these keys to itself.
bool MessageBoxWindow::handleKey(const MSG& message) {
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    if (dialog_keys::pressOnEnter(window_, message, IDOK)) return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        finish(IDCANCEL);
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && message.hwnd == textBox_) {
        SendMessageW(window_, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) != 0, FALSE);
        return true;
    }
    return false;
}

void MessageBoxWindow::create() {
    window_ = createEmptyDialog(owner_, &MessageBoxWindow::procedure, reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) return;
    SetWindowTextW(window_, widen(form1_design::kApplicationTitle).c_str());
    // The program's own icon in the task switcher; the frame of a box shows none.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto big = LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    const auto small = LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                  GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

    auto button = [&](int id, std::string_view text, DWORD style) {
        CreateWindowExW(0, L"BUTTON", widen(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0,
                        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // In reading order: the icon, the text, then the buttons.
    if (question_) {
        CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZECONTROL, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIcon)), instance, nullptr);
    }
    textBox_ = createTextBox(false);
    button(IDOK, message_box_design::kOk, BS_DEFPUSHBUTTON | WS_GROUP);
    if (question_) button(IDCANCEL, message_box_design::kCancel, BS_PUSHBUTTON);
    SendMessageW(window_, DM_SETDEFID, IDOK, 0);
    layOut(monitor::dpiOf(owner_), nullptr);
}

HWND MessageBoxWindow::createTextBox(bool scrolls) {
    HWND previous = textBox_;
    const HWND box = CreateWindowExW(0, L"EDIT", nullptr,
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                                         (unwrapped_ ? WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL
                                                     : (scrolls ? WS_VSCROLL : 0)),
                                     0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageBoxText)),
                                     GetModuleHandleW(nullptr), nullptr);
    if (previous != nullptr) {
        SetWindowPos(box, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // its place in the tab order
        DestroyWindow(previous);
    }
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(box, text_.c_str());
    return box;
}

void MessageBoxWindow::layOut(UINT dpi, const RECT* suggested) {
    using namespace message_box_design;
    const LOGFONTW logical = monitor::messageFont(dpi);
    const HFONT font = CreateFontIndirectW(&logical);
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int margin = monitor::scaled(11, dpi), gap = monitor::scaled(10, dpi);
    const int lineHeight = metrics.tmHeight;
    SIZE cancelText{};
    const std::wstring cancel = widen(kCancel);
    GetTextExtentPoint32W(dc, cancel.c_str(), static_cast<int>(cancel.size()), &cancelText);
    const int buttonWidth = std::max(monitor::scaled(75, dpi), static_cast<int>(cancelText.cx) + 2 * gap);
    const int buttonHeight = std::max(monitor::scaled(23, dpi), static_cast<int>(metrics.tmHeight) + monitor::scaled(9, dpi));
    const int iconSize = GetSystemMetricsForDpi(SM_CXICON, dpi);
    const int iconRoom = question_ ? iconSize + gap : 0;
    const int scrollBar = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);

    // What the frame adds around the client area, and the room the text may take at most.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, style, FALSE, extended, dpi);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const RECT work = suggested != nullptr ? monitor::workAreaOf(window_) : monitor::workAreaOf(owner_);
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const int chromeWidth = frameWidth + 2 * margin + iconRoom + scrollBar;
    const int chromeHeight = frameHeight + 3 * margin + buttonHeight;
    const int maxWidth = std::max(buttonWidth, std::min(workWidth * kWidthShareNumerator / kWidthShareDenominator,
                                                        workWidth - chromeWidth));
    const int maxHeight = std::max(lineHeight, std::min(workHeight * kHeightShareNumerator / kHeightShareDenominator,
                                                        workHeight - chromeHeight) / lineHeight * lineHeight);

    // As wide as its longest line needs, up to the room there is; an edit control and DrawText
    // may wrap a little apart, so it gets a character more.
    int textWidth = maxWidth;
    if (text_.size() <= kMeasuredAtMost) {
        RECT needed{0, 0, maxWidth, 0};
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
        textWidth = std::min(maxWidth, static_cast<int>(needed.right + metrics.tmAveCharWidth));
    }
    SelectObject(dc, before);
    ReleaseDC(window_, dc);

    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    DeleteObject(font_);
    font_ = font;

    // The text's height is the edit control's own count of its lines; a longer text scrolls.
    auto linesAt = [&](HWND box, int width) {
        SendMessageW(box, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        MoveWindow(box, 0, 0, width, maxHeight, FALSE);
        return static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    };
    const bool focusInText = GetFocus() == textBox_;
    bool scrolls = !unwrapped_ && (GetWindowLongPtrW(textBox_, GWL_STYLE) & WS_VSCROLL) != 0;
    if (scrolls) {
        textBox_ = createTextBox(false);
        SendMessageW(textBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        scrolls = false;
    }
    int textHeight = 0;
    if (unwrapped_) {
        textWidth = maxWidth + scrollBar;
        const int sideways = GetSystemMetricsForDpi(SM_CYHSCROLL, dpi);
        // and the edit control keeps a little room above and below its lines
        textHeight = std::min(maxHeight, (linesAt(textBox_, textWidth) + 1) * lineHeight + sideways);
    } else {
        textHeight = linesAt(textBox_, textWidth) * lineHeight;
    }
    if (!unwrapped_ && textHeight > maxHeight) {
        textBox_ = createTextBox(true);
        SendMessageW(textBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        textWidth += scrollBar;
        linesAt(textBox_, textWidth);
        textHeight = maxHeight;
    }
    if (focusInText) SetFocus(textBox_);

    const int textTop = margin + (question_ ? std::max(0, (iconSize - textHeight) / 2) : 0);
    const int contentHeight = std::max(textHeight, question_ ? iconSize : 0);
    const int buttonsWidth = (question_ ? 2 : 1) * buttonWidth + (question_ ? gap / 2 : 0);
    const int clientWidth = std::max({2 * margin + iconRoom + textWidth, 2 * margin + buttonsWidth,
                                      std::min(captionWidth(dpi), workWidth - frameWidth)});
    const int clientHeight = margin + contentHeight + margin + buttonHeight + margin;

    if (question_) {
        const HWND icon = GetDlgItem(window_, kIcon);
        // The system's question icon drawn afresh at this scale's size, not stretched.
        const HICON shared = LoadIconW(nullptr, IDI_QUESTION);
        const auto sized = static_cast<HICON>(CopyImage(shared, IMAGE_ICON, iconSize, iconSize, LR_COPYFROMRESOURCE));
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(sized != nullptr ? sized : shared), 0);
        if (icon_ != nullptr) DestroyIcon(icon_);
        icon_ = sized;
        MoveWindow(icon, margin, margin, iconSize, iconSize, FALSE);
    }
    MoveWindow(textBox_, margin + iconRoom, textTop, textWidth, textHeight, FALSE);
    const int buttonTop = clientHeight - margin - buttonHeight;
    int left = clientWidth - margin - buttonsWidth;
    for (const int id : {IDOK, IDCANCEL}) {
        const HWND button = GetDlgItem(window_, id);
        if (button == nullptr) continue;
        MoveWindow(button, left, buttonTop, buttonWidth, buttonHeight, FALSE);
        left += buttonWidth + gap / 2;
    }

    const int width = clientWidth + frameWidth, height = clientHeight + frameHeight;
    POINT at{};
    if (suggested != nullptr) {
        at = {suggested->left, suggested->top};
        at.x = std::max(work.left, std::min(at.x, work.right - width));
        at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    } else {
        at = monitor::placeOver(owner_, width, height);
    }
    SetWindowPos(window_, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

// A title bar cuts a caption that does not fit between its icon and its buttons.
int MessageBoxWindow::captionWidth(UINT dpi) const {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return 0;
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, font);
    const std::wstring caption = widen(form1_design::kApplicationTitle);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    DeleteObject(font);
    // In a bolder or larger title font, with room for an icon and three buttons as wide as
    // Windows 11 draws them.
    const int button = std::max(static_cast<int>(metrics.iCaptionWidth), monitor::scaled(46, dpi));
    return static_cast<int>(text.cx) * 3 / 2 + 3 * button + monitor::scaled(40, dpi);
}

INT_PTR CALLBACK MessageBoxWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE;  // the focus is set once the box is laid out
    }
    auto* box = reinterpret_cast<MessageBoxWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (box == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND:
        if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED) {
            box->finish(LOWORD(wParam));  // IDCANCEL also for Esc and the close box
            return TRUE;
        }
        break;
    case WM_CLOSE:
        box->finish(IDCANCEL);
        return TRUE;
    case WM_DPICHANGED:  // moved to a monitor of another scale
        box->layOut(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int showMessageBox(HWND owner, const std::string& text, int style) {
    static_assert(sorting::kOkCancelQuestion == (MB_OKCANCEL | MB_ICONQUESTION));
    static_assert(sorting::kOkOnly == MB_OK && sorting::kAnswerCancel == IDCANCEL);
    MessageBoxWindow box(owner, shownText(text), style == sorting::kOkCancelQuestion);
    return box.run() == IDCANCEL ? sorting::kAnswerCancel : sorting::kAnswerOk;
}
