/*
 * Compares the file's present identity with the earlier one, then probes for bytes past the
 * recorded size.
 */
#include "unchanged_input.h"

#include "sort_error.h"

namespace sorting {

std::error_code checkInputUnchanged(InputFile& file, const FileIdentity& found) {
    FileIdentity now;
    if (const std::error_code error = file.identity(now)) return error;
    if (!(now == found)) return SortError::inputChanged;
    // With a size of 10, offsets 0 to 9 are accounted for, so a byte at 10 means growth.
    char beyond = 0;
    std::size_t got = 0;
    if (const std::error_code error = file.readAt(found.size, &beyond, 1, got)) return error;
    if (got != 0) return SortError::inputChanged;
    return {};
}

}  // namespace sorting
