#include "download_name.h"

#include <cstdint>

namespace page {

namespace {

// A code point and how many bytes it takes at the start of `text`: 0 and 1 for a byte that
// starts no character (it is kept as it is; the engine's messages show it as U+FFFD).
std::pair<std::uint32_t, std::size_t> next(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t size = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (size == 0 || size > text.size()) return {0, 1};
    std::uint32_t code = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 1};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return {code, size};
}

bool replaced(std::uint32_t code) {
    switch (code) {
        case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        case 0x061C:                  // Arabic letter mark
        case 0x200E: case 0x200F:     // left-to-right and right-to-left marks
            return true;
        default:
            break;
    }
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string downloadName(std::string_view name) {
    std::string saved;
    while (!name.empty()) {
        const auto [code, size] = next(name);
        if (code != 0 || name[0] == '\0') {
            if (replaced(code)) {
                saved += '_';
            } else {
                saved.append(name.substr(0, size));
            }
        } else {
            saved += name[0];
        }
        name.remove_prefix(size);
    }
    return saved;
}

}  // namespace page
