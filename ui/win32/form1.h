#pragma once
// The program's one window on the Windows desktop: choose a glossary (Browse, or type its path),
// Sort it, or Cancel.

#include "common_dialog.h"
#include "file_drop_target.h"
#include "sort_command.h"

#include <string>
#include <windows.h>
#include <shellapi.h>

class Form1 {
public:
    // Control identifiers: Cancel has IDCANCEL, so Esc presses it; no control has IDOK, so Enter presses none.
    enum : int { kText1 = 100, kCommand1 = 101, kCommand2 = 102, kCommand3 = IDCANCEL, kLabel1 = 103 };

    Form1();
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates and shows the window with the focus in Text1; false if Windows refused to create it.
    bool show(int showCommand);
    HWND window() const { return window_; }
    // Where Explorer's drags arrive; tests offer it their data as Explorer would.
    IDropTarget& dropTarget() { return dropTarget_; }
    // What the Sort command works with; tests make it read in small blocks, so that it takes a while.
    void setSortOptions(const sorting::SortOptions& options) { sortOptions_ = options; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool onCommand(int id, int code, HWND control);
    void onText1Changed(HWND edit);
    void onMessageFontChanged();
    bool onActivate(bool active);
    void onDestroy();
    void createControls();
    // Places and sizes the window (at left, top) and its controls for `dpi`, with fonts to match.
    void layOut(UINT dpi, int left, int top);
    void browse();
    void sort();
    void discardInputThatWaits();
    void cancel();
    void choose(const std::wstring& fileName);
    void dropped(HDROP drop);

    HWND window_ = nullptr;
    HWND Label1 = nullptr;
    HWND Text1 = nullptr;
    HWND Command1 = nullptr;
    HWND Command2 = nullptr;
    HWND Command3 = nullptr;
    CommonDialog CommonDialog1;
    std::wstring FileName;
    FileDropTarget dropTarget_;
    bool oleReady_ = false;
    sorting::SortOptions sortOptions_;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT dialogFont_ = nullptr;
    HFONT labelFont_ = nullptr;
    HWND lastFocus_ = nullptr;
    bool sorting_ = false;  // while the Sort command runs; Browse, Sort and Cancel wait for its end
};

// Runs the window's messages, with the keyboard handled as in a dialog (Tab, Esc, Enter on the
// focused button; no button is the default, so Enter elsewhere presses none), until the program
// ends; returns the exit status.
int runMessageLoop(Form1& form);
