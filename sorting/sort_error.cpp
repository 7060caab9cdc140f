#include "sort_error.h"

namespace sorting {

namespace {
class SortCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "sorting"; }
    std::string message(int value) const override {
        return value == static_cast<int>(SortError::outputReadOnly) ? "the file is read-only"
                                                                    : "the file changed while it was being sorted";
    }
};
}  // namespace

const std::error_category& sortCategory() {
    static const SortCategory category;
    return category;
}

}  // namespace sorting
