#pragma once
// What the question about a line without a TAB shows of it. A line of up to 64 KiB is shown
// whole; of a longer one, its beginning and its end with the number of characters left out
// between them, so that the box stays readable and small whatever the line.

#include "text/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorting {

inline constexpr std::size_t kLineShownWhole = std::size_t{64} << 10;  // bytes of the file
inline constexpr std::size_t kLineEndShown = std::size_t{32} << 10;    // of a longer line, about this much of each end

struct LineExcerpt {
    std::string_view beginning;  // the line's first bytes: all of them, or at least kLineShownWhole
    std::string_view end;        // the line's last bytes, from a character boundary
    std::uint64_t length = 0;    // of the whole line, in bytes
    std::uint64_t characters = 0;
};

// The line as UTF-8 for the question.
std::string shownLine(const LineExcerpt& line, const TextEncoding& encoding);

}  // namespace sorting
