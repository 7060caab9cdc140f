#pragma once
// The progress window of a long sort on the Windows desktop: a small window over Form1 with the
// file's name, the common controls' progress bar and a Cancel button, at the scale of the monitor
// it is on. While it is open Form1 is disabled, as under a message box, and its messages are
// handled between two steps of the sort.

#include <string>
#include <windows.h>

class ProgressWindow {
public:
    ProgressWindow(HWND owner, const std::wstring& text);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND window() const { return window_; }
    // Moves the bar and handles the messages that wait; false once Cancel (clicked, or Enter or
    // Space on it), Esc or the close box was pressed.
    bool show(int step);

    static constexpr wchar_t kClassName[] = L"SortSourcesProgress";

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Sizes the window and its controls for `dpi`, with the message font at that scale: at `at`
    // when given, else over the owner.
    void layOut(UINT dpi, const POINT* at);

    HWND owner_;
    HWND window_ = nullptr;
    HWND text_ = nullptr;
    HWND bar_ = nullptr;
    HWND cancel_ = nullptr;
    HFONT font_ = nullptr;
    bool cancelled_ = false;
};
