#pragma once
// What a name typed or pasted into Text1 names. People paste names with spaces around them, in
// the quotes of Explorer's "Copy as path", or as the file:// address a file manager copies; and a
// name may be relative to the working folder. The Sort command wants the full path of a file.

#include <filesystem>
#include <string>
#include <string_view>

namespace typed_name {

// Drops surrounding spaces and TABs and one pair of surrounding double quotes; where `fileUris`,
// a file:// address of this computer becomes the local path it names (percent-decoded, UTF-8).
std::string cleaned(std::string_view typed, bool fileUris);

// The cleaned name as a full path: a relative one is taken from the working folder. Empty for a
// name that is empty once cleaned.
std::filesystem::path fullPath(std::string_view typedUtf8, bool fileUris);

// The folder of `file` when it exists, for the open-file dialog to start in; empty otherwise.
std::filesystem::path existingFolderOf(const std::filesystem::path& file);

}  // namespace typed_name
