#pragma once
// What the program's windows need of the monitor they are on: its scale, the user's message font
// at that scale, and its work area (the screen less the task bar), so that each window is sized
// for its own monitor and placed wholly within it.

#include <windows.h>

namespace monitor {

// The scale of the monitor `window` is on; of the primary monitor when there is no window.
UINT dpiOf(HWND window);
// Pixels at 96 dots per inch to pixels at `dpi`.
int scaled(int pixels, UINT dpi);
// The system's message font at `dpi` ("Make text bigger" enlarges it).
LOGFONTW messageFont(UINT dpi);
// The work area of the monitor nearest to `window`.
RECT workAreaOf(HWND window);
// Where a window of `width` by `height` (frame included) goes: centred over `owner`, or on its
// monitor when there is none, but wholly within that monitor's work area wherever the owner lies.
POINT placeOver(HWND owner, int width, int height);

}  // namespace monitor
