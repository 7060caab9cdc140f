#include "progress_window.h"

#include "form1_design.h"
#include "progress_design.h"
#include "platform/wide_text.h"

#include <commctrl.h>

#include <algorithm>

namespace {
constexpr int kBar = 200;
constexpr int kText = 201;

int scaled(int pixels) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi > 0 ? dpi : 96, 96);
}
// Centred over the owner, but wholly within the work area of the owner's monitor (its title bar
// included), wherever the owner lies.
POINT placeOver(HWND owner, int width, int height) {
    RECT over{};
    GetWindowRect(owner, &over);
    POINT at{over.left + (over.right - over.left - width) / 2, over.top + (over.bottom - over.top - height) / 2};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return at;
    const RECT& work = monitor.rcWork;
    at.x = std::max(work.left, std::min(at.x, work.right - width));
    at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    return at;
}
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

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const int width = scaled(440), margin = scaled(12), line = scaled(20), buttonWidth = scaled(80), buttonHeight = scaled(24);
    RECT frame{0, 0, width, margin + 2 * line + margin + line + margin + buttonHeight + margin};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const POINT at = placeOver(owner, frameWidth, frameHeight);
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                              sorting::widen(form1_design::kApplicationTitle).c_str(), style, at.x, at.y, frameWidth,
                              frameHeight, owner, nullptr, instance, this);
    auto child = [&](const wchar_t* kind, const wchar_t* caption, DWORD childStyle, int id, int x, int y, int w, int h) {
        const HWND control = CreateWindowExW(0, kind, caption, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h, window_,
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    };
    child(L"STATIC", text.c_str(), SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, kText, margin, margin, width - 2 * margin, 2 * line);
    bar_ = child(PROGRESS_CLASSW, L"", 0, kBar, margin, margin + 2 * line + margin, width - 2 * margin, line);
    SendMessageW(bar_, PBM_SETRANGE32, 0, progress_design::kBarSteps);
    const HWND cancel = child(L"BUTTON", sorting::widen(progress_design::kCancel).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
                              IDCANCEL, width - margin - buttonWidth, margin + 3 * line + 2 * margin, buttonWidth,
                              buttonHeight);
    EnableWindow(owner_, FALSE);  // Form1 takes no input while the window is open
    ShowWindow(window_, SW_SHOW);
    SetFocus(cancel);
}

ProgressWindow::~ProgressWindow() {
    // Enabled before the window goes, so that Form1 is active again at once.
    EnableWindow(owner_, TRUE);
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

bool ProgressWindow::show(int step) {
    SendMessageW(bar_, PBM_SETPOS, step, 0);
    MSG message;
    while (!cancelled_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {  // for the loop that runs once the sort is over
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsDialogMessageW(window_, &message)) continue;  // Tab, Enter and Esc as in a dialog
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
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
