/*
 * Cuts the filter at each "|", takes the parts two by two as description and patterns, and cuts
 * the patterns at each ";".
 */
#include "file_filter.h"

namespace file_filter {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part `end` is npos, and substr clamps the oversized count to the rest of
        // the text.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<Entry> parse(std::string_view filter) {
    std::vector<Entry> entries;
    const std::vector<std::string> parts = split(filter, '|');
    // A last description without patterns is dropped: "A|*.a|B" gives one entry, and an empty
    // filter gives none.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], split(parts[i + 1], ';')});
    return entries;
}

}  // namespace file_filter
