#pragma once
// Why the page could not do what the engine asked of a file: the reasons the user reads after the
// file's name, in the words of the engine's messages ("could not be read: <reason>.").

#include <system_error>

namespace page {

enum class PageError {
    notChosen = 1,      // a typed name: a page can open only the file the user handed it
    notReadable = 2,    // the chosen file changed, moved or went after it was chosen
    storageFull = 3,    // the browser's storage for the page has no room for the sorted file
    storageRefused = 4, // the browser gives the page no storage (private windows, settings)
    notDelivered = 5,   // the browser did not take the sorted file for download
    browserFailed = 6,  // anything else the browser threw
    notEnoughMemory = 7,    // the browser had no memory for a window of the chosen file
    tooLargeForMemory = 8,  // no storage, and the sorted file larger than the worker's memory may hold
};

// notEnoughMemory is the engine's own "not enough memory", which it tells in its own words.
const std::error_category& pageCategory();
inline std::error_code make_error_code(PageError e) { return {static_cast<int>(e), pageCategory()}; }

// A page call's result: negative ones are PageErrors, others no error.
inline std::error_code errorOf(int result) {
    return result < 0 ? make_error_code(static_cast<PageError>(-result)) : std::error_code{};
}

}  // namespace page

template <>
struct std::is_error_code_enum<page::PageError> : std::true_type {};
