// The engine's entry for the page's worker: Sort, as the window's Sort command runs it.

#include "download_name.h"
#include "messages.h"
#include "page_calls.h"
#include "page_error.h"
#include "page_protocol.h"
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

// A page cannot open a path: it takes a file from Browse or a drop, and says so.
constexpr const char* kChooseFileFirst =
    "No file has been chosen yet. Press Browse to choose the text file to sort, or drop it onto this page.";

std::filesystem::path pathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }
}  // namespace

// `shown`: what Text1 shows (UTF-8), which names the file to sort: a typed name is cleaned as the
// desktop cleans it, a chosen one taken as it is, and the untouched invitation names none.
// `how`: a page::Shown. `japanese`: an unmarked file is in code page 932, not UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sortFile(const char* shown, int how, int japanese) {
    const auto shownAs = static_cast<page::Shown>(how);
    const std::string name = shownAs == page::Shown::chosen ? std::string(shown)
                             : shownAs == page::Shown::typed ? typed_name::cleaned(shown)
                                                             : std::string();
    page::PageSortServices services(name, japanese != 0 ? sorting::TextEncoding::shiftJis() : sorting::TextEncoding::utf8());
    if (name.empty()) {
        services.messageBox(kChooseFileFirst, sorting::kOkOnly);
        return nameOf(sorting::SortOutcome::NoFileChosen);
    }
    // What the page knows before the first question (no room for the sorted file) it says first.
    if (shownAs == page::Shown::chosen) {
        if (const std::error_code error = page::errorOf(page_output_open())) {
            const std::string saved = page::downloadName(sorting::outputNameFor(pathOf(name)).filename().string());
            services.messageBox(sorting::messages::outputCannotBeCreated(pathOf(saved), error.message()), sorting::kOkOnly);
            return nameOf(sorting::SortOutcome::Failed);
        }
    }
    sorting::SortOptions options;
    options.threads = 1;  // the worker is one thread, and the page's files answer on it alone
    // A write costs a call into the browser (some 150 µs in Firefox): each region keeps back more
    // of its bytes between writes than on a desktop, so that the writes are fewer and larger.
    options.keptBackBytes = std::size_t{64} << 20;
    return nameOf(sorting::runSortCommand(pathOf(name), services, options));
}
