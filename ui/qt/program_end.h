#pragma once
// The end of the process, once Form1 has closed and every file is saved and closed.

// Returns `status` for main to return; where the toolkit's own teardown can wait forever (Qt 6.4's
// Wayland plugin, as it disconnects from the compositor), ends the process with it at once instead.
int endProcess(int status);
