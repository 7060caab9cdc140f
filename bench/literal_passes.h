#pragma once
#include <filesystem>

// The sort done literally: one reading to find the highest tab position, then one full reading
// for every position from the highest down to 0, each line decoded in the C library's locale.
// Lines without a TAB are kept, as if every question were answered OK.
void literalPassesSort(const std::filesystem::path& input, const std::filesystem::path& output);
