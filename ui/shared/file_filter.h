#pragma once
// The open-file dialog's filter, written as "description|patterns|description|patterns", and
// its patterns matched as the Windows dialog matches them.

#include <string>
#include <string_view>
#include <vector>

namespace file_filter {

struct Entry {
    std::string description;
    std::vector<std::string> patterns;  // "a;b" in the filter gives two patterns
};

std::vector<Entry> parse(std::string_view filter);

// Case-insensitive ("*.txt" takes "list.TXT"); "*.*" and "*" take every name, with or without a dot.
bool matches(std::string_view pattern, std::string_view fileName);
bool matchesAny(const std::vector<std::string>& patterns, std::string_view fileName);

}  // namespace file_filter
