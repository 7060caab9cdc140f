// Sorts the file its one argument names in small steps, answering every question OK: the program a
// saving test ends while it writes. A program of its own, so that it is no test.

#include "engine_fixture.h"

#include <filesystem>
#include <windows.h>
#include <shellapi.h>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) return 2;
    const std::filesystem::path input = arguments[1];
    LocalFree(arguments);
    testing_support::ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::SortOptions options;
    options.readBlockSize = 16 << 10;  // many small steps: the writing lasts a while
    options.roundSize = 16 << 10;
    return sorting::runSortCommand(input, services, options) == sorting::SortOutcome::Sorted ? 0 : 1;
}
