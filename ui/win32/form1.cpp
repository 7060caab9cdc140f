#include "form1.h"

#include "dialog_keys.h"
#include "form1_design.h"
#include "message_box.h"
#include "monitor.h"
#include "progress_design.h"
#include "progress_window.h"
#include "resource_ids.h"
#include "sort_command.h"
#include "typed_name.h"
#include "platform/wide_text.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

using sorting::narrow;
using sorting::widen;

namespace {

constexpr wchar_t kWindowClass[] = L"SortSourcesForm1";

// What the Sort command needs of this desktop: its message boxes, its progress window, the end of
// the program, and the ANSI code page.
class Win32SortServices : public sorting::SortServices {
public:
    Win32SortServices(HWND window, const std::wstring& fileName)
        : window_(window), fileName_(fileName), encoding_(sorting::systemTextEncoding()) {}

    // Over the progress window while it is open, so that a question comes on top of it.
    int messageBox(const std::string& text, int style) override {
        return showMessageBox(progress_ ? progress_->window() : window_, text, style);
    }
    void endProgram() override {
        progress_.reset();
        DestroyWindow(window_);
    }
    const sorting::TextEncoding& textEncoding() const override { return encoding_; }
    bool progress(double share) override {
        if (!progress_ && schedule_.opensAt(share)) {
            progress_ = std::make_unique<ProgressWindow>(window_, widen(progress_design::text(narrow(fileName_))));
        }
        const bool carryOn = !progress_ || progress_->show(progress_design::barStep(share));
        if (progress_design::Schedule::closesAt(share)) progress_.reset();
        return carryOn;
    }

private:
    HWND window_;
    std::wstring fileName_;
    sorting::TextEncoding encoding_;
    progress_design::Schedule schedule_;
    std::unique_ptr<ProgressWindow> progress_;
};

// The largest size of the dialog font, at most its own, in which the whole text fits the box.
HFONT fontThatFits(const LOGFONTW& base, const std::wstring& text, int width, int height) {
    const HDC dc = GetDC(nullptr);
    LOGFONTW font = base;
    const int start = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight > 0 ? font.lfHeight : 12);
    HFONT chosen = nullptr;
    for (int size = start; size >= 6; --size) {
        font.lfHeight = -size;
        chosen = CreateFontIndirectW(&font);
        const HGDIOBJ previous = SelectObject(dc, chosen);
        RECT needed{0, 0, width, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, previous);
        if (needed.bottom <= height && needed.right <= width) break;
        if (size > 6) DeleteObject(chosen);
    }
    ReleaseDC(nullptr, dc);
    return chosen;
}

}  // namespace

Form1::Form1() : dropTarget_([this](const std::wstring& file) { choose(file); }) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Form1::windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon in the title bar, the task bar and Alt+Tab.
    windowClass.hIcon = static_cast<HICON>(LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 0,
                                                      0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                        LR_SHARED));
    if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when a second Form1 registers it again

}

Form1::~Form1() {
    if (window_ != nullptr) {
        // Going away is not the user ending the program: no quit message for whoever runs next.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(dialogFont_);
    DeleteObject(labelFont_);
    if (oleReady_) OleUninitialize();
}

namespace {
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Files dropped anywhere on the window, its controls included, come to it.
constexpr DWORD kExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
}  // namespace

bool Form1::show(int showCommand) {
    window_ = CreateWindowExW(kExtendedStyle, kWindowClass, widen(form1_design::kCaption).c_str(), kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    CommonDialog1.setOwner(window_);
    createControls();
    // Explorer's drags come to the drop target, which lets the cursor refuse a folder; a plain
    // WM_DROPFILES is taken too.
    oleReady_ = SUCCEEDED(OleInitialize(nullptr));
    if (oleReady_) RegisterDragDrop(window_, &dropTarget_);
    // Laid out at the scale of the monitor the window opened on; WM_DPICHANGED lays it out again.
    RECT placed{};
    GetWindowRect(window_, &placed);
    layOut(GetDpiForWindow(window_), placed.left, placed.top);
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    SetFocus(Text1);
    SendMessageW(Text1, EM_SETSEL, 0, -1);  // typing or pasting replaces the invitation, as Tab into it does
    return true;
}

void Form1::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    auto create = [&](const wchar_t* kind, DWORD style, int id, const form1_design::Control& design) {
        return CreateWindowExW(kind == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind, widen(design.text).c_str(),
                               WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // Created in tab order: the keyboard focus follows the order of creation. The label comes just
    // before Text1, as the system's accessibility names a text box by the label before it.
    Label1 = create(L"STATIC", SS_LEFT | SS_NOPREFIX, kLabel1, form1_design::kLabel1);
    Text1 = create(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, kText1, form1_design::kText1);
    FileName.clear();  // the invitation names no file
    Command1 = create(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, kCommand1, form1_design::kCommand1);
    Command2 = create(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, kCommand2, form1_design::kCommand2);
    Command3 = create(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, kCommand3, form1_design::kCommand3);
}

void Form1::layOut(UINT dpi, int left, int top) {
    dpi_ = dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
    // The system's message font at this scale ("Make text bigger" enlarges it): a font larger than
    // the design's grows the whole window alike.
    const LOGFONTW messageFont = monitor::messageFont(dpi_);
    const double fontPoints = std::abs(messageFont.lfHeight) * 72.0 / dpi_;
    const double growth = form1_design::growthFor(fontPoints);
    auto pixels = [this, growth](int twips) { return form1_design::toPixels(twips, static_cast<int>(dpi_), growth); };
    auto designed = [&](const form1_design::Control& c) {
        return RECT{pixels(c.left), pixels(c.top), pixels(c.left) + pixels(c.width), pixels(c.top) + pixels(c.height)};
    };
    int width = pixels(form1_design::kClientWidthTwips), height = pixels(form1_design::kClientHeightTwips);
    RECT label = designed(form1_design::kLabel1), text1 = designed(form1_design::kText1),
         browse = designed(form1_design::kCommand1), sort = designed(form1_design::kCommand2),
         cancel = designed(form1_design::kCommand3);
    RECT frame{0, 0, width, height};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi_);
    const int frameWidth = frame.right - frame.left - width, frameHeight = frame.bottom - frame.top - height;
    const RECT work = monitor::workAreaOf(window_);

    const HFONT oldDialogFont = dialogFont_, oldLabelFont = labelFont_;
    dialogFont_ = CreateFontIndirectW(&messageFont);
    if (width + frameWidth <= work.right - work.left) {
        // The label's font steps down from the message font only if its text would not fit.
        labelFont_ = fontThatFits(messageFont, widen(form1_design::kLabel1.text), pixels(form1_design::kLabel1.width),
                                  pixels(form1_design::kLabel1.height));
    } else {
        // Grown wider than the screen: the window takes the work area's width, the label wraps in
        // as many lines as it needs, and the rows below keep their sizes and their gaps.
        width = work.right - work.left - frameWidth;
        labelFont_ = CreateFontIndirectW(&messageFont);
        const std::wstring labelText = widen(form1_design::kLabel1.text);
        RECT needed{0, 0, width - label.left - text1.left, 0};
        const HDC dc = GetDC(window_);
        const HGDIOBJ before = SelectObject(dc, labelFont_);
        DrawTextW(dc, labelText.c_str(), static_cast<int>(labelText.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, before);
        ReleaseDC(window_, dc);
        const int below = std::max(0, static_cast<int>(needed.bottom - (label.bottom - label.top)));
        label.right = width - text1.left;
        label.bottom = label.top + needed.bottom;
        const int right = pixels(form1_design::kClientWidthTwips) - width;  // how far the right edge moves in
        OffsetRect(&browse, -right, below);
        OffsetRect(&text1, 0, below);
        const int gap = pixels(form1_design::kCommand1.left - form1_design::kText1.left - form1_design::kText1.width);
        text1.right = std::max(text1.left + 1, browse.left - gap);
        OffsetRect(&sort, -right, below);
        OffsetRect(&cancel, -right, below);
        height += below;
    }
    // Wholly within the work area, wherever the system or the user put it.
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width - frameWidth));
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height - frameHeight));
    SetWindowPos(window_, nullptr, left, top, width + frameWidth, height + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame drawn differs from the one computed for this scale, the client area still gets its size.
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height) {
        SetWindowPos(window_, nullptr, 0, 0, width + frameWidth + width - client.right,
                     height + frameHeight + height - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    for (const auto& [control, place] : {std::pair{Text1, &text1}, std::pair{Command1, &browse}, std::pair{Command2, &sort},
                                         std::pair{Command3, &cancel}, std::pair{Label1, &label}}) {
        MoveWindow(control, place->left, place->top, place->right - place->left, place->bottom - place->top, TRUE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(control == Label1 ? labelFont_ : dialogFont_), TRUE);
    }
    DeleteObject(oldDialogFont);
    DeleteObject(oldLabelFont);
}

LRESULT CALLBACK Form1::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_ = window;
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return form->handle(message, wParam, lParam);
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
        break;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETNONCLIENTMETRICS) onMessageFontChanged();
        break;
    case WM_DPICHANGED:  // moved to a monitor of another scale: the system suggests where
        layOut(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)->left, reinterpret_cast<const RECT*>(lParam)->top);
        return 0;
    case WM_ACTIVATE:
        if (onActivate(LOWORD(wParam) != WA_INACTIVE)) return 0;
        break;
    case WM_CLOSE:
        cancel();
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

bool Form1::onCommand(int id, int code, HWND control) {
    switch (id) {
    case kCommand1:
        if (code == BN_CLICKED) browse();
        return true;
    case kCommand2:
        if (code == BN_CLICKED) sort();
        return true;
    case kCommand3:  // the Cancel button, or Esc from any control
        cancel();
        return true;
    case kText1:
        if (code == EN_CHANGE) onText1Changed(control);
        return true;
    }
    return false;
}

// What Text1 shows names the file to sort, however it got there: typed, pasted, or set by an
// assistive tool.
void Form1::onText1Changed(HWND edit) {
    const int length = GetWindowTextLengthW(edit);
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(edit, shown.data(), length + 1);
    shown.resize(static_cast<std::size_t>(length));
    FileName = typed_name::fullPath(typed_name::cleaned(narrow(shown))).wstring();
}

// The message font changed: laid out again where the window is.
void Form1::onMessageFontChanged() {
    RECT placed{};
    GetWindowRect(window_, &placed);
    layOut(dpi_, placed.left, placed.top);
}

// The focus goes back to the control that had it when the window was last left; true when it did.
bool Form1::onActivate(bool active) {
    if (!active) {
        lastFocus_ = GetFocus();
        return false;
    }
    if (lastFocus_ == nullptr || !IsChild(window_, lastFocus_)) return false;
    SetFocus(lastFocus_);
    return true;
}

void Form1::onDestroy() {
    if (oleReady_) RevokeDragDrop(window_);
    window_ = nullptr;
    PostQuitMessage(0);
}

void Form1::browse() {
    if (sorting_) return;
    CommonDialog1.Filter = widen(form1_design::kBrowseFilter);
    CommonDialog1.InitDir = typed_name::existingFolderOf(FileName).wstring();  // empty: where it opens by default
    if (!CommonDialog1.ShowOpen()) return;
    choose(CommonDialog1.FileName);
}

// A chosen name is taken exactly as the dialog or the drop reports it, not trimmed as typing is.
void Form1::choose(const std::wstring& fileName) {
    SetWindowTextW(Text1, fileName.c_str());
    FileName = fileName;
}

// Of several files dropped, the first; a folder changes nothing.
void Form1::dropped(HDROP drop) {
    const std::wstring file = FileDropTarget::fileIn(drop);
    if (!file.empty()) choose(file);
    DragFinish(drop);
}

// A click or key that reaches Form1 while a sort runs (through the progress window's or a
// message box's messages) starts nothing; what waits once it is over was meant for it, and goes.
void Form1::sort() {
    if (sorting_) return;
    sorting_ = true;
    Win32SortServices services(window_, FileName);
    sorting::runSortCommand(std::filesystem::path(FileName), services, sortOptions_);
    sorting_ = false;
    if (window_ != nullptr) discardInputThatWaits();
}

// PeekMessage hands out the quit message whatever the range asked for: it stays for the loop.
void Form1::discardInputThatWaits() {
    MSG pending;
    for (const auto& [first, last] : {std::pair{WM_KEYFIRST, WM_KEYLAST}, std::pair{WM_MOUSEFIRST, WM_MOUSELAST}}) {
        while (PeekMessageW(&pending, nullptr, first, last, PM_REMOVE)) {
            if (pending.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(pending.wParam));
                return;
            }
        }
    }
}

void Form1::cancel() {
    if (!sorting_) DestroyWindow(window_);
}

int runMessageLoop(Form1& form) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND window = form.window();
        if (window != nullptr && (dialog_keys::isHeldRepeat(message) || dialog_keys::pressOnEnter(window, message))) {
            continue;
        }
        if (window != nullptr && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
