#pragma once
// The open-file dialog of Form1: set Filter, call ShowOpen, read FileName.

#include <string>
#include <windows.h>

class CommonDialog {
public:
    explicit CommonDialog(HWND owner = nullptr) : owner_(owner) {}
    void setOwner(HWND owner) { owner_ = owner; }

    // "description|pattern|description|pattern", as written in the program.
    std::wstring Filter;
    // The folder the dialog opens in; empty: the system's default.
    std::wstring InitDir;
    // The chosen file's full path; left as it was when the dialog is dismissed.
    std::wstring FileName;

    // Shows the dialog modally; true when the user chose a file.
    bool ShowOpen();

private:
    HWND owner_;
};
