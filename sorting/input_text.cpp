#include "input_text.h"

#include "sort_error.h"

#include <algorithm>
#include <vector>

namespace sorting {

namespace {
constexpr std::size_t kCheckBlock = std::size_t{64} << 10;  // a multiple of four

// Whether each 32-bit unit of `units` is a Unicode scalar value: at most U+10FFFF, no surrogate.
bool allUtf32(std::string_view units, bool bigEndian) {
    for (std::size_t i = 0; i + 4 <= units.size(); i += 4) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto byte = static_cast<unsigned char>(units[i + (bigEndian ? k : 3 - k)]);
            value = (value << 8) | byte;
        }
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    return true;
}

// A UTF-16 file that begins with the character U+0000 begins as UTF-32 does: only the whole file
// tells them apart, so it is read through once, in blocks.
std::error_code decodesAsUtf32(InputFile& file, std::uint64_t size, bool bigEndian, bool& decodes) {
    decodes = size % 4 == 0;
    std::vector<char> block(kCheckBlock);
    for (std::uint64_t at = 0; decodes && at < size;) {
        std::size_t got = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at));
        if (const std::error_code error = file.readAt(at, block.data(), want, got)) return error;
        if (got != want) return SortError::inputChanged;  // it shrank
        decodes = allUtf32(std::string_view(block.data(), got), bigEndian);
        at += got;
    }
    return {};
}
}  // namespace

std::error_code readInputText(InputFile& file, std::uint64_t size, InputText& text) {
    char start[4];
    std::size_t got = 0;
    if (const std::error_code error = file.readAt(0, start, sizeof start, got)) return error;
    text.mark = byteOrderMarkOf(std::string_view(start, got));
    if (text.mark.names == ByteOrderMark::Names::Utf32) {
        const bool bigEndian = text.mark.bytes[0] == '\0';
        bool decodes = false;
        if (const std::error_code error = decodesAsUtf32(file, size, bigEndian, decodes)) return error;
        if (!decodes) text.mark = byteOrderMarkOf(bigEndian ? std::string_view() : text.mark.bytes.substr(0, 2));
    }
    const std::uint64_t begin = std::min<std::uint64_t>(text.mark.bytes.size(), size);
    std::uint64_t end = size;
    text.halfCharacter.clear();
    const auto encoding = text.mark.encoding();
    if (encoding && encoding->isUtf16() && (end - begin) % 2 != 0) {
        char last = 0;
        if (const std::error_code error = file.readAt(end - 1, &last, 1, got)) return error;
        if (got != 1) return SortError::inputChanged;  // it shrank
        text.halfCharacter.assign(1, last);
        --end;
    }
    text.lines = {begin, end};
    return {};
}

}  // namespace sorting
