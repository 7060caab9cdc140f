// Lines found a code unit and a character at a time: each unit looked at for the CR and the TAB,
// each character of a source part decoded on its own. Slow, and sharing none of the shortcuts of
// the block scan or of the word-at-a-time counts: plain enough to be what the block scan must equal.
#include "text/line_scan.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace sorting {

namespace {

// Whether the unit at `at` of `bytes` is the control character `control`.
bool isControlAt(std::string_view bytes, std::size_t at, char control, const TextEncoding& encoding) {
    if (!encoding.isUtf16()) return bytes[at] == control;
    const bool littleEndian = encoding.kind == EncodingKind::Utf16LittleEndian;
    return at + 1 < bytes.size() && bytes[at + !littleEndian] == control && bytes[at + littleEndian] == '\0';
}

// The first unit of `control` in `bytes`, or npos.
std::size_t firstControl(std::string_view bytes, char control, const TextEncoding& encoding) {
    const std::size_t unit = encoding.unitSize();
    for (std::size_t at = 0; at + unit <= bytes.size(); at += unit) {
        if (isControlAt(bytes, at, control, encoding)) return at;
    }
    return std::string_view::npos;
}

// The bytes of a valid UTF-8 character at `p`, or 1 for a byte that starts none within `available`.
std::size_t utf8CharacterAt(const unsigned char* p, std::size_t available) {
    const unsigned lead = p[0];
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;  // of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // shorter forms of smaller code points
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    }
    if (length > available) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if (p[k] < low || p[k] > high) return 1;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

std::size_t utf16CharacterAt(const unsigned char* p, std::size_t available, bool bigEndian) {
    if (available < 2) return available;  // an odd byte at the end
    const auto unitAt = [&](std::size_t at) { return bigEndian ? p[at] << 8 | p[at + 1] : p[at + 1] << 8 | p[at]; };
    const bool highSurrogate = (unitAt(0) & 0xFC00) == 0xD800;
    return highSurrogate && available >= 4 && (unitAt(2) & 0xFC00) == 0xDC00 ? 4 : 2;
}

std::size_t cLibraryCharacterAt(const unsigned char* p, std::size_t available) {
    std::mbstate_t state{};
    const std::size_t length =
        std::mbrlen(reinterpret_cast<const char*>(p), std::min<std::size_t>(available, MB_CUR_MAX), &state);
    return length == 0 || length > available ? 1 : length;  // also (size_t)-1 and -2: no character
}

// The bytes of the character at the start of `bytes`, which is not empty.
std::size_t characterAt(std::string_view bytes, const TextEncoding& encoding) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    switch (encoding.kind) {
    case EncodingKind::Utf8:
        return utf8CharacterAt(p, bytes.size());
    case EncodingKind::DoubleByte:
        return bytes.size() >= 2 && encoding.isLead[p[0]] && encoding.isTrail[p[1]] ? 2 : 1;
    case EncodingKind::CLibrary:
        return p[0] < 0x80 ? 1 : cLibraryCharacterAt(p, bytes.size());
    case EncodingKind::Utf16LittleEndian:
    case EncodingKind::Utf16BigEndian:
        return utf16CharacterAt(p, bytes.size(), encoding.kind == EncodingKind::Utf16BigEndian);
    case EncodingKind::SingleByte:
        break;
    }
    return 1;
}

std::uint64_t plainTabPosition(std::string_view line, const TextEncoding& encoding) {
    const std::size_t tab = firstControl(line, '\t', encoding);
    if (tab == std::string_view::npos) return 0;
    std::uint64_t characters = 0;
    for (std::size_t at = 0; at < tab; ++characters) at += characterAt(line.substr(at, tab - at), encoding);
    return 1 + characters;
}

}  // namespace

ScanResult scanLinesOneByOne(std::string_view text, bool atEnd, const TextEncoding& encoding, ScannedLine* out,
                             std::size_t room) {
    const std::size_t unit = encoding.unitSize();
    ScanResult result;
    while (result.lines < room && result.bytes < text.size()) {
        const std::string_view rest = text.substr(result.bytes);
        // Before the end, a CR in the last unit waits for the unit after it, which may be its LF.
        const std::size_t searched = atEnd ? rest.size() : rest.size() - std::min(rest.size(), unit);
        const std::size_t cr = firstControl(rest.substr(0, searched), '\r', encoding);
        if (cr == std::string_view::npos && !atEnd) break;
        std::string_view line = rest;
        std::size_t terminator = 0;
        if (cr != std::string_view::npos) {
            line = rest.substr(0, cr);
            const std::size_t after = cr + unit;
            terminator = after + unit <= rest.size() && isControlAt(rest, after, '\n', encoding) ? 2 * unit : unit;
        }
        out[result.lines++] = {line.size(), plainTabPosition(line, encoding), terminator};
        result.bytes += line.size() + terminator;
    }
    return result;
}

}  // namespace sorting
