#pragma once
// The progress window of a long sort on the Windows desktop: a small window over Form1 with the
// file's name, the common controls' progress bar and a Cancel button. While it is open Form1 is
// disabled, as under a message box, and its messages are handled between two steps of the sort.

#include <string>
#include <windows.h>

class ProgressWindow {
public:
    ProgressWindow(HWND owner, const std::wstring& text);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND window() const { return window_; }
    // Moves the bar and handles the messages that wait; false once Cancel, Esc or the close box was pressed.
    bool show(int step);

    static constexpr wchar_t kClassName[] = L"SortSourcesProgress";

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND owner_;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    HFONT font_ = nullptr;
    bool cancelled_ = false;
};
