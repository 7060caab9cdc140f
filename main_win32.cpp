// Start-up on the Windows desktop: show Form1 and run its messages until the program ends.
#include "form1.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // The manifest makes the program aware of each monitor's scale; Form1 follows it.
    Form1 form;
    if (!form.show(showCommand)) return 1;
    return runMessageLoop(form);
}
