/*
 * Turns what the user typed into a path in two steps, cleaning the text and then making it
 * absolute, and finds the folder a file lies in. Failures come back as a fallback or an empty
 * path, through error codes and not filesystem exceptions.
 */
#include "typed_name.h"

#include <system_error>

namespace typed_name {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string cleaned(std::string_view typed) {
    std::string_view name = trimmed(typed);
    // The size check keeps a lone quote from counting as both ends. Spaces inside the quotes stay.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return std::string(name);
}

std::filesystem::path fullPath(std::string_view name) {
    if (name.empty()) return {};
    // The char8_t string makes the path read the bytes as UTF-8, whatever the platform's narrow
    // encoding.
    const std::filesystem::path path(std::u8string(name.begin(), name.end()));
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::filesystem::path existingFolderOf(const std::filesystem::path& file) {
    if (file.empty()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    // `error` is tested first because is_directory overwrites it.
    if (error || !std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

}  // namespace typed_name
