/*
 * Reads a line's beginning, and for a long line its end, back from the file at the noted offsets,
 * then has shownLine turn both into UTF-8.
 */
#include "first_reading/no_tab_line.h"

#include "sort_error.h"
#include "first_reading/shown_line.h"

#include <algorithm>
#include <utility>

namespace sorting {

std::error_code readShownLine(InputFile& file, const NoTabLine& line, const TextEncoding& encoding, std::string& shown) {
    std::string beginning(std::min<std::uint64_t>(line.length, kLineShownWhole), '\0');
    // A line of 100000 bytes with endExcerptStart 67232 gets an ending of 32768 bytes; a short one
    // leaves it empty.
    std::string ending(line.length > kLineShownWhole ? line.length - line.endExcerptStart : 0, '\0');
    for (auto [offset, bytes] : {std::pair{line.offset, &beginning}, std::pair{line.offset + line.endExcerptStart, &ending}}) {
        std::size_t got = 0;
        if (const std::error_code error = file.readAt(offset, bytes->data(), bytes->size(), got)) return error;
        if (got != bytes->size()) return SortError::inputChanged;
    }
    shown = shownLine({beginning, ending, line.length, line.characters}, encoding);
    return {};
}

}  // namespace sorting
