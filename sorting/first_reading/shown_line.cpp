#include "first_reading/shown_line.h"

namespace sorting {

namespace {
// The line's control characters as their visible pictures (U+2400 to U+241F, U+2421 for DEL): a
// message box drops them or, a NUL, ends its text there. A LF stays a line break.
std::string visible(std::string utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            out += "\xE2\x90";
            out += static_cast<char>(byte == 0x7F ? 0xA1 : 0x80 + byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string withThousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}
}  // namespace

std::string shownLine(const LineExcerpt& line, const TextEncoding& encoding) {
    if (line.length <= kLineShownWhole) return visible(displayText(line.beginning.substr(0, line.length), encoding));
    std::uint64_t headCharacters = 0;
    const std::size_t head = wholeCharacters(line.beginning.substr(0, kLineEndShown), encoding, headCharacters);
    // The end excerpt begins with the character that holds the first of the last kLineEndShown bytes.
    const std::uint64_t endStart = line.length - line.end.size();
    std::uint64_t skipped = 0;
    const std::size_t tail = wholeCharacters(line.end.substr(0, line.length - kLineEndShown - endStart), encoding, skipped);
    const std::string_view end = line.end.substr(tail);
    const std::uint64_t leftOut = line.characters - headCharacters - characterCount(end, encoding);
    return visible(displayText(line.beginning.substr(0, head), encoding)) + "\xE2\x80\xA6\r\n\r\n(" +
           withThousands(leftOut) + " characters of this line are not shown here)\r\n\r\n\xE2\x80\xA6" +
           visible(displayText(end, encoding));
}

}  // namespace sorting
