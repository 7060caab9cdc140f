#include "typed_name.h"

#include <cctype>
#include <system_error>

namespace typed_name {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file:///p" and "file://localhost/p" name /p here; an address of another host is left as it is.
bool localPathOf(std::string_view uri, std::string& path) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return false;
    }
    std::string_view rest = uri.substr(kScheme.size());
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) return false;
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return true;
}

}  // namespace

std::string cleaned(std::string_view typed, bool fileUris) {
    std::string_view name = trimmed(typed);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    std::string local;
    if (fileUris && localPathOf(name, local)) return local;
    return std::string(name);
}

std::filesystem::path fullPath(std::string_view typedUtf8, bool fileUris) {
    const std::string name = cleaned(typedUtf8, fileUris);
    if (name.empty()) return {};
    const std::filesystem::path path(std::u8string(name.begin(), name.end()));
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::filesystem::path existingFolderOf(const std::filesystem::path& file) {
    if (file.empty()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    if (error || !std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

}  // namespace typed_name
