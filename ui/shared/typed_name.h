#pragma once
// What a name typed or pasted into Text1 names. People paste names with spaces around them, or in
// the quotes of Explorer's "Copy as path"; and a name may be relative to the working folder. The
// Sort command wants the full path of a file.

#include <filesystem>
#include <string>
#include <string_view>

namespace typed_name {

// Drops surrounding spaces and TABs and one pair of surrounding double quotes.
std::string cleaned(std::string_view typed);

// A cleaned name (UTF-8) as a full path: a relative one is taken from the working folder. Empty
// for an empty name.
std::filesystem::path fullPath(std::string_view nameUtf8);

// The folder of `file` when it exists, for the open-file dialog to start in; empty otherwise.
std::filesystem::path existingFolderOf(const std::filesystem::path& file);

}  // namespace typed_name
