#pragma once
// The Sort command's message boxes on the Windows desktop.

#include <string>
#include <windows.h>

// Shows a modal MessageBoxW over `owner` with a UTF-8 text; returns IDOK (1) or IDCANCEL (2).
int showMessageBox(HWND owner, const std::string& text, int style);
