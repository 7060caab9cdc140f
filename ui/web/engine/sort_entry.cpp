// The engine's entry for the page's worker: Sort, as the window's Sort command runs it.

#include "page_sort_services.h"
#include "sort_command.h"
#include "typed_name.h"

#include <emscripten/emscripten.h>

namespace {
// The outcome as the worker reports it to the page.
const char* nameOf(sorting::SortOutcome outcome) {
    switch (outcome) {
        case sorting::SortOutcome::Sorted: return "Sorted";
        case sorting::SortOutcome::NoFileChosen: return "NoFileChosen";
        case sorting::SortOutcome::InputMissing: return "InputMissing";
        case sorting::SortOutcome::Stopped: return "Stopped";
        case sorting::SortOutcome::Failed: break;
    }
    return "Failed";
}
}  // namespace

// How Text1's text names the file: as typed, as the chosen file's name, or not at all.
enum Shown { invitation = 0, typedName = 1, chosenName = 2 };

// `shown`: what Text1 shows (UTF-8), which names the file to sort: a typed name is cleaned as the
// desktop cleans it, a chosen one taken as it is, and the untouched invitation names none.
// `japanese`: an unmarked file is in code page 932, not UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sortFile(const char* shown, int how, int japanese) {
    const std::string name = how == chosenName ? std::string(shown)
                             : how == typedName ? typed_name::cleaned(shown)
                                                : std::string();
    page::PageSortServices services(name, japanese != 0 ? sorting::TextEncoding::shiftJis() : sorting::TextEncoding::utf8());
    sorting::SortOptions options;
    options.threads = 1;  // the worker is one thread, and the page's files answer on it alone
    // The heap takes what is kept back whole at once, and the larger chunks are for a kernel's page
    // cache, which the stored file is not: the tab keeps the 4 MiB it had.
    options.keptBackBytes = std::size_t{4} << 20;
    return nameOf(sorting::runSortCommand(std::filesystem::path(std::u8string(name.begin(), name.end())), services, options));
}
