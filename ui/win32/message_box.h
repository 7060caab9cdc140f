#pragma once
// The Sort command's message boxes on the Windows desktop: modal, captioned with the program's
// title, OK alone and no icon, or OK and Cancel with the question icon, OK the default. Unlike the
// system's box it stays within its monitor's work area whatever the text: the text is shown whole,
// in a read-only box that wraps it and scrolls once it is longer than the room the box has.

#include <string>
#include <windows.h>

// The control that holds the text: its own text is the whole message, for screen readers too.
inline constexpr int kMessageBoxText = 0x10;

// Shows the box over `owner` with a UTF-8 text; returns sorting::kAnswerOk or kAnswerCancel.
int showMessageBox(HWND owner, const std::string& text, int style);
