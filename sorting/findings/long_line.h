#pragma once
// A long line: one the second reading may meet in pieces, a round each. Its first piece need not
// reach its TAB, so the first reading notes where each long line starts and its tab position.

#include "sort_options.h"
#include "text/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace sorting {

struct LongLine {
    std::uint64_t offset = 0;  // where it starts in the file
    std::uint64_t tabPosition = 0;
};

// Lines of this many bytes or more are long: only a line that does not end within a whole round
// comes in pieces, and such a line is longer than half a round.
inline std::uint64_t longLineBytes(const SortOptions& options, const TextEncoding& encoding) {
    const std::size_t unit = encoding.unitSize();
    return std::max(options.roundSize, 4 * unit) / unit * unit / 2;
}

// A round's bytes at most, as the second reading reads them: a whole number of code units, four at least.
inline std::size_t roundCapacity(const SortOptions& options, const TextEncoding& encoding) {
    return static_cast<std::size_t>(2 * longLineBytes(options, encoding));
}

}  // namespace sorting
