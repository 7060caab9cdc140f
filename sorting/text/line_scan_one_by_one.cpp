// Lines found a line at a time: a search for the CR, then one for the TAB and a count of the
// characters before it. Slow on short lines, and plain enough to be what the block scan must equal.
#include "text/line_scan.h"

#include <algorithm>

namespace sorting {

ScanResult scanLinesOneByOne(std::string_view text, bool atEnd, const TextEncoding& encoding, ScannedLine* out,
                             std::size_t room) {
    const std::size_t unit = encoding.unitSize();
    ScanResult result;
    while (result.lines < room && result.bytes < text.size()) {
        const std::string_view rest = text.substr(result.bytes);
        // Before the end, a CR in the last unit waits for the unit after it, which may be its LF.
        const std::size_t searched = atEnd ? rest.size() : rest.size() - std::min(rest.size(), unit);
        const std::size_t cr = findControl(rest.substr(0, searched), '\r', encoding);
        if (cr == std::string_view::npos && !atEnd) break;
        std::string_view line = rest;
        std::size_t terminator = 0;
        if (cr != std::string_view::npos) {
            line = rest.substr(0, cr);
            terminator = startsWithControl(rest.substr(cr + unit), '\n', encoding) ? 2 * unit : unit;
        }
        out[result.lines++] = {line.size(), tabPosition(line, encoding), terminator};
        result.bytes += line.size() + terminator;
    }
    return result;
}

}  // namespace sorting
