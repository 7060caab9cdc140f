/*
 * Gives page errors their std::error_category, and with it the reason a message shows.
 * make_error_code pairs a PageError's number with the one object pageCategory returns, and the
 * standard library calls message and default_error_condition through that pair. The reasons end
 * without a full stop, because the sentence they are put into adds it.
 */
#include "page_error.h"

#include "page_protocol.h"

#include <string>

namespace page {

namespace {
class PageCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "page"; }
    std::string message(int value) const override {
        switch (static_cast<PageError>(value)) {
            case PageError::notChosen:
                return "a web page can sort only a file chosen with Browse or dropped onto the page, not a name typed "
                       "into it";
            case PageError::notReadable:
                return "the browser can no longer read it; it may have been changed, moved or deleted since it was "
                       "chosen. Choose it again";
            case PageError::storageFull:
                return "the browser's storage for this page is full; free some disk space or site data and sort it "
                       "again";
            case PageError::storageRefused:
                return "the browser refused this page its storage for the sorted file";
            case PageError::notDelivered:
                return "the browser did not take the sorted file for download";
            case PageError::notEnoughMemory:
                return "the browser has not enough memory for it";
            case PageError::tooLargeForMemory:
                // The limit, 1 << 30 bytes, shifted right by 20 reads as 1024 MiB.
                return "this browser gives the page no storage for it, and keeps a sorted file of at most " +
                       std::to_string(kMemoryOutputLimit >> 20) + " MiB in memory";
            // A number outside the enum matches no case and gets the same general sentence.
            case PageError::browserFailed:
                break;
        }
        return "the browser reported an error";
    }
    std::error_condition default_error_condition(int value) const noexcept override {
        // Makes a comparison with std::errc::not_enough_memory hold for this code; the other
        // values match only conditions of this category.
        if (static_cast<PageError>(value) == PageError::notEnoughMemory) return std::errc::not_enough_memory;
        return {value, *this};
    }
};
}  // namespace

const std::error_category& pageCategory() {
    // Categories compare by address, so every caller must get this same object.
    static const PageCategory category;
    return category;
}

}  // namespace page
