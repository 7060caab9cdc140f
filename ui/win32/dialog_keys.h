#pragma once
// The keyboard of the program's windows, as the system's dialogs have it: Enter presses the button
// that has the focus, and only a fresh press of a key acts, never the repeats of one held down
// since before the window that now has the focus was there.

#include <windows.h>

namespace dialog_keys {

// A repeat of Enter or Esc, or of Space on a button, held down: the press began in a window that
// has gone, or before a sort ended, so it acts on nothing here.
bool isHeldRepeat(const MSG& message);

// Enter on a push button of `window` posts that button's click; true when it did. Elsewhere in
// the window Enter presses `defaultButton`, when there is one (0: none).
bool pressOnEnter(HWND window, const MSG& message, int defaultButton = 0);

}  // namespace dialog_keys
