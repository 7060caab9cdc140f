#include "progress_window.h"

#include "dialog_keys.h"
#include "form1_design.h"
#include "monitor.h"
#include "progress_design.h"
#include "platform/wide_text.h"

#include <commctrl.h>

namespace {
constexpr int kBar = 200;
constexpr int kText = 201;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}  // namespace

ProgressWindow::ProgressWindow(HWND owner, const std::wstring& text) : owner_(owner) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ProgressWindow::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);

    window_ = CreateWindowExW(kExtendedStyle, kClassName, sorting::widen(form1_design::kApplicationTitle).c_str(), kStyle,
                              0, 0, 0, 0, owner, nullptr, instance, this);
    auto child = [&](const wchar_t* kind, const wchar_t* caption, DWORD childStyle, int id) {
        return CreateWindowExW(0, kind, caption, WS_CHILD | WS_VISIBLE | childStyle, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    text_ = child(L"STATIC", text.c_str(), SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kText);
    bar_ = child(PROGRESS_CLASSW, L"", 0, kBar);
    SendMessageW(bar_, PBM_SETRANGE32, 0, progress_design::kBarSteps);
    cancel_ = child(L"BUTTON", sorting::widen(progress_design::kCancel).c_str(), WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    // At the scale of Form1's monitor, where the window opens.
    layOut(monitor::dpiOf(owner), nullptr);
    EnableWindow(owner_, FALSE);  // Form1 takes no input while the window is open
    ShowWindow(window_, SW_SHOW);
    SetFocus(cancel_);
}

ProgressWindow::~ProgressWindow() {
    // Enabled before the window goes, so that Form1 is active again at once.
    EnableWindow(owner_, TRUE);
    if (window_ != nullptr) {
        // Detached first, so that messages sent during the destruction go to the default procedure
        // and not to this object.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // Last, once the controls drawn with it are gone.
    DeleteObject(font_);
}

void ProgressWindow::layOut(UINT dpi, const POINT* at) {
    const LOGFONTW logical = monitor::messageFont(dpi);
    const HFONT font = CreateFontIndirectW(&logical);
    auto scaled = [dpi](int pixels) { return monitor::scaled(pixels, dpi); };
    const int width = scaled(440), margin = scaled(12), line = scaled(20), buttonWidth = scaled(80),
              buttonHeight = scaled(24);
    RECT frame{0, 0, width, margin + 2 * line + margin + line + margin + buttonHeight + margin};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExtendedStyle, dpi);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const POINT placed = at != nullptr ? *at : monitor::placeOver(owner_, frameWidth, frameHeight);
    SetWindowPos(window_, nullptr, placed.x, placed.y, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(text_, margin, margin, width - 2 * margin, 2 * line, TRUE);
    MoveWindow(bar_, margin, margin + 2 * line + margin, width - 2 * margin, line, TRUE);
    MoveWindow(cancel_, width - margin - buttonWidth, margin + 3 * line + 2 * margin, buttonWidth, buttonHeight, TRUE);
    for (const HWND control : {text_, cancel_}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    DeleteObject(font_);
    font_ = font;
}

bool ProgressWindow::show(int step) {
    SendMessageW(bar_, PBM_SETPOS, step, 0);
    MSG message;
    while (!cancelled_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {  // for the loop that runs once the sort is over
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (dialog_keys::isHeldRepeat(message) || dialog_keys::pressOnEnter(window_, message)) continue;
        if (IsDialogMessageW(window_, &message)) continue;  // Tab, Space and Esc as in a dialog
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !cancelled_;
}

LRESULT CALLBACK ProgressWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* progress = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (progress != nullptr) {
        if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
            progress->cancelled_ = true;  // Cancel, Esc or the close box
            return 0;
        }
        if (message == WM_DPICHANGED) {  // moved to a monitor of another scale: the system suggests where
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            const POINT at{suggested->left, suggested->top};
            progress->layOut(HIWORD(wParam), &at);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
