#include "file_filter.h"

#include <cctype>

namespace file_filter {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// ASCII letters fold; other bytes of UTF-8 names compare exactly.
bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool wildcard(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<Entry> parse(std::string_view filter) {
    std::vector<Entry> entries;
    const std::vector<std::string> parts = split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], split(parts[i + 1], ';')});
    return entries;
}

bool matches(std::string_view pattern, std::string_view fileName) {
    // A name without a dot still matches "*.*", as it does on Windows.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        fileName.find('.') == std::string_view::npos && wildcard(pattern.substr(0, pattern.size() - 2), fileName)) {
        return true;
    }
    return wildcard(pattern, fileName);
}

bool matchesAny(const std::vector<std::string>& patterns, std::string_view fileName) {
    for (const std::string& pattern : patterns) {
        if (matches(pattern, fileName)) return true;
    }
    return false;
}

}  // namespace file_filter
