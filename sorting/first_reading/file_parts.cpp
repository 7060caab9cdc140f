#include "first_reading/file_parts.h"


namespace sorting {

namespace {
constexpr std::size_t kLookAhead = std::size_t{64} << 10;
}  // namespace

std::size_t firstLineStart(std::string_view bytes, bool endOfBytes, const TextEncoding& encoding) {
    const std::size_t unit = encoding.unitSize();
    const std::size_t cr = findControl(bytes, '\r', encoding);
    if (cr == std::string_view::npos) return std::string_view::npos;
    std::size_t start = cr + unit;
    // A LF right after the CR is its pair, and the line starts behind it.
    if (start + unit > bytes.size()) return endOfBytes ? start : std::string_view::npos;
    if (startsWithControl(bytes.substr(start), '\n', encoding)) start += unit;
    return start;
}

std::error_code splitIntoParts(InputFile& file, std::uint64_t start, std::uint64_t size, std::size_t count,
                               const TextEncoding& encoding, std::vector<ByteRange>& parts) {
    parts.assign(1, {start, size});
    if (count <= 1 || size <= start) return {};
    const std::size_t unit = encoding.unitSize();
    std::vector<char> window(kLookAhead + 2 * unit);
    for (std::size_t k = 1; k < count; ++k) {
        std::uint64_t cut = start + (size - start) / count * k;
        cut -= (cut - start) % unit;
        if (cut <= parts.back().begin) continue;
        // Read from the unit before the cut: a CR there ends a line, and the next one starts at the cut.
        const std::uint64_t from = cut - unit;
        std::size_t got = 0;
        if (const std::error_code error = file.readAt(from, window.data(), window.size(), got)) return error;
        const std::size_t at = firstLineStart(std::string_view(window.data(), got), got < window.size(), encoding);
        if (at == std::string_view::npos || from + at >= size) continue;
        parts.back().end = from + at;
        parts.push_back({from + at, size});
    }
    return {};
}

}  // namespace sorting
