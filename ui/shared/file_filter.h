#pragma once
// The open-file dialog's filter, written as "description|patterns|description|patterns".

#include <string>
#include <string_view>
#include <vector>

namespace file_filter {

struct Entry {
    std::string description;
    std::vector<std::string> patterns;  // "a;b" in the filter gives two patterns
};

std::vector<Entry> parse(std::string_view filter);

}  // namespace file_filter
