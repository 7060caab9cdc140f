/*
 * Gives the sort's own failure codes their texts: an error code made from a SortError refers to
 * the single category object here, whose switch words its message.
 */
#include "sort_error.h"

namespace sorting {

namespace {
class SortCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "sorting"; }
    std::string message(int value) const override {
        switch (static_cast<SortError>(value)) {
        case SortError::outputReadOnly: return "the file is read-only";
        case SortError::notRegularFile: return "the file is not a regular file";
        case SortError::inputNotFound: return "there is no file of this name";
        case SortError::inputIsFolder: return "a folder has this name";
        case SortError::outputIsFolder: return "a folder has this name";
        case SortError::outputIsTheInput: return "the name leads to the file being sorted";
        case SortError::outputNotRegularFile: return "the file is not a regular file";
        // Shares the return below, which also answers numbers outside the enumeration, such as 0
        // or 9.
        case SortError::inputChanged: break;
        }
        return "the file changed while it was being sorted";
    }
};
}  // namespace

const std::error_category& sortCategory() {
    // Categories compare by address, so every code must refer to this one object, built on the
    // first call.
    static const SortCategory category;
    return category;
}

}  // namespace sorting
