/*
 * Recognises a file's leading mark by comparing prefixes, and maps what it names to an encoding
 * that can be read.
 */
#include "text/byte_order_mark.h"

namespace sorting {

ByteOrderMark byteOrderMarkOf(std::string_view start) {
    using namespace std::string_view_literals;
    using Names = ByteOrderMark::Names;
    // UTF-32's little-endian mark begins with UTF-16's: the longer one is looked for first.
    for (const auto& [names, mark] : {std::pair{Names::Utf32, "\xFF\xFE\0\0"sv}, std::pair{Names::Utf32, "\0\0\xFE\xFF"sv},
                                      std::pair{Names::Utf8, "\xEF\xBB\xBF"sv},
                                      std::pair{Names::Utf16LittleEndian, "\xFF\xFE"sv},
                                      std::pair{Names::Utf16BigEndian, "\xFE\xFF"sv}}) {
        // The literals carry their length, so zero bytes count: FF FE 00 00 gives Utf32, FF FE 41
        // 00 Utf16LittleEndian. The view returned is of the literal and outlives `start`.
        if (start.starts_with(mark)) return {names, mark};
    }
    return {};
}

std::optional<TextEncoding> ByteOrderMark::encoding() const {
    switch (names) {
    case Names::Utf8:
        return TextEncoding::utf8();
    case Names::Utf16LittleEndian:
        return TextEncoding::utf16(false);
    case Names::Utf16BigEndian:
        return TextEncoding::utf16(true);
    case Names::Nothing:
    case Names::Utf32:
        break;
    }
    // The same answer for no mark and for UTF-32: only `names` tells them apart.
    return std::nullopt;
}

}  // namespace sorting
