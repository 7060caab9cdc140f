#include "text/text_encoding.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <cwchar>

namespace sorting {

TextEncoding TextEncoding::utf8() {
    TextEncoding e;
    e.kind = EncodingKind::Utf8;
    e.name = "UTF-8";
    e.codePage = 65001;
    return e;
}

TextEncoding TextEncoding::shiftJis() {
    TextEncoding e;
    e.kind = EncodingKind::DoubleByte;
    e.name = "CP932";
    e.codePage = 932;
    for (int b = 0; b < 256; ++b) {
        e.isLead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        e.isTrail[b] = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    }
    return e;
}

TextEncoding TextEncoding::singleByte(std::string name) {
    TextEncoding e;
    e.kind = EncodingKind::SingleByte;
    e.name = std::move(name);
    return e;
}

TextEncoding TextEncoding::cLibrary(std::string name) {
    TextEncoding e;
    e.kind = EncodingKind::CLibrary;
    e.name = std::move(name);
    return e;
}

TextEncoding TextEncoding::utf16(bool bigEndian) {
    TextEncoding e;
    e.kind = bigEndian ? EncodingKind::Utf16BigEndian : EncodingKind::Utf16LittleEndian;
    e.name = bigEndian ? "UTF-16BE" : "UTF-16LE";
    e.codePage = bigEndian ? 1201 : 1200;
    return e;
}

std::string_view TextEncoding::lineEnd() const {
    using namespace std::string_view_literals;
    switch (kind) {
    case EncodingKind::Utf16LittleEndian:
        return "\r\0\n\0"sv;
    case EncodingKind::Utf16BigEndian:
        return "\0\r\0\n"sv;
    default:
        return "\r\n"sv;
    }
}

std::size_t findUtf16Control(std::string_view bytes, char control, const TextEncoding& encoding) {
    // The control byte of the unit is its low byte: first in little-endian, second in big-endian.
    const std::size_t low = encoding.kind == EncodingKind::Utf16LittleEndian ? 0 : 1;
    const char* data = bytes.data();
    std::size_t from = low;
    while (from < bytes.size()) {
        const void* hit = std::memchr(data + from, control, bytes.size() - from);
        if (hit == nullptr) return std::string_view::npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        const std::size_t unit = at - low;  // `from` starts at `low`, so `at` is never below it
        if (unit % 2 == 0 && unit + 1 < bytes.size() && data[unit + 1 - low] == '\0') return unit;
        from = at + 1;
    }
    return std::string_view::npos;
}

std::size_t findLastControl(std::string_view bytes, char control, const TextEncoding& encoding) {
    if (!encoding.isUtf16()) return bytes.rfind(control);
    for (std::size_t at = bytes.size() / 2 * 2; at >= 2; at -= 2) {
        if (startsWithUtf16Control(bytes.substr(at - 2), control, encoding)) return at - 2;
    }
    return std::string_view::npos;
}

bool startsWithUtf16Control(std::string_view bytes, char control, const TextEncoding& encoding) {
    if (bytes.size() < 2) return false;
    return encoding.kind == EncodingKind::Utf16LittleEndian ? bytes[0] == control && bytes[1] == '\0'
                                                             : bytes[0] == '\0' && bytes[1] == control;
}

namespace {

constexpr std::size_t kIncomplete = 0;

// Length of the character at p, given `available` bytes: 1 for a byte that starts no valid
// character, or kIncomplete when the bytes so far are a valid start that needs more bytes.
std::size_t utf8Sequence(const unsigned char* p, std::size_t available) {
    const unsigned b0 = p[0];
    if (b0 < 0x80) return 1;
    std::size_t need;
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 < 0xC2) return 1;
    if (b0 < 0xE0) {
        need = 2;
    } else if (b0 < 0xF0) {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;        // overlong
        if (b0 == 0xED) hi = 0x9F;        // surrogates
    } else if (b0 < 0xF5) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;        // overlong
        if (b0 == 0xF4) hi = 0x8F;        // beyond U+10FFFF
    } else {
        return 1;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (k >= available) return kIncomplete;
        const unsigned b = p[k];
        if (b < lo || b > hi) return 1;
        lo = 0x80;
        hi = 0xBF;
    }
    return need;
}

std::size_t doubleByteSequence(const TextEncoding& e, const unsigned char* p, std::size_t available) {
    if (!e.isLead[p[0]]) return 1;
    if (available < 2) return kIncomplete;
    return e.isTrail[p[1]] ? 2 : 1;
}

std::size_t cLibrarySequence(const unsigned char* p, std::size_t available) {
    if (p[0] < 0x80) return 1;
    std::mbstate_t state{};
    const std::size_t limit = std::min<std::size_t>(available, MB_CUR_MAX);
    const std::size_t n = std::mbrlen(reinterpret_cast<const char*>(p), limit, &state);
    if (n == static_cast<std::size_t>(-2)) return limit < static_cast<std::size_t>(MB_CUR_MAX) ? kIncomplete : 1;
    if (n == static_cast<std::size_t>(-1) || n == 0) return 1;
    return n;
}

// Source parts are mostly plain ASCII: steps over such bytes, eight at a time.
inline void skipAscii(const unsigned char* p, std::size_t n, std::size_t& i, std::uint64_t& counted) {
    const std::size_t start = i;
    for (std::uint64_t word; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    counted += i - start;
}

// Counts the characters of p[0, n); stops before a trailing incomplete sequence unless `last`.
// Returns the bytes consumed. `takeRun` may step over a run of characters it can count quickly.
template <class Sequence, class Run>
std::size_t countWith(Sequence sequenceAt, Run takeRun, const unsigned char* p, std::size_t n, bool last,
                      std::uint64_t& count) {
    std::size_t i = 0;
    std::uint64_t counted = 0;
    while (i < n) {
        skipAscii(p, n, i, counted);
        takeRun(p, n, i, counted);
        if (i == n || p[i] < 0x80) continue;
        std::size_t len = sequenceAt(p + i, n - i);
        if (len == kIncomplete) {
            if (!last) break;
            len = 1;
        }
        ++counted;
        i += len;
    }
    count += counted;
    return i;
}

// Japanese text in UTF-8 is runs of three-byte characters whose lead byte needs no check of the
// byte after it: E1 to EC, EE and EF (E0 and ED limit their second byte).
constexpr bool plainThreeByteLead(unsigned b) { return b - 0xE1 <= 0xEF - 0xE1 && b != 0xED; }

void takeThreeByteRun(const unsigned char* p, std::size_t n, std::size_t& i, std::uint64_t& counted) {
    std::size_t at = i;
    if constexpr (std::endian::native == std::endian::little) {
        // Two characters at a time: leads at bytes 0 and 3, continuation bytes at 1, 2, 4 and 5.
        for (std::uint64_t word; n - at >= 8; at += 6) {
            std::memcpy(&word, p + at, 8);
            if ((word & 0x0000C0C000C0C000ULL) != 0x0000808000808000ULL) break;
            if (!plainThreeByteLead(word & 0xFF) || !plainThreeByteLead((word >> 24) & 0xFF)) break;
        }
    }
    while (n - at >= 3 && plainThreeByteLead(p[at]) && ((p[at + 1] ^ 0x80) | (p[at + 2] ^ 0x80)) < 0x40) at += 3;
    counted += (at - i) / 3;
    i = at;
}

void takeNoRun(const unsigned char*, std::size_t, std::size_t&, std::uint64_t&) {}

constexpr bool isHighSurrogate(unsigned unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool isLowSurrogate(unsigned unit) { return (unit & 0xFC00) == 0xDC00; }
unsigned utf16UnitAt(const unsigned char* p, bool bigEndian) { return bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8); }

// Code points of UTF-16: a unit, or a high surrogate with the low one after it; an unpaired
// surrogate counts as one, and so does an odd byte at the very end.
std::size_t countUtf16(bool bigEndian, const unsigned char* p, std::size_t n, bool last, std::uint64_t& count) {
    const auto unitAt = [&](std::size_t at) { return utf16UnitAt(p + at, bigEndian); };
    // In a word of four units, the bytes that would mark a surrogate: the high byte of each.
    const std::uint64_t highBytes = bigEndian ? 0x00F800F800F800F8ULL : 0xF800F800F800F800ULL;
    const std::uint64_t surrogate = bigEndian ? 0x00D800D800D800D8ULL : 0xD800D800D800D800ULL;
    std::size_t i = 0;
    std::uint64_t counted = 0;
    while (n - i >= 2) {
        if constexpr (std::endian::native == std::endian::little) {
            // Most text has no surrogate at all: four units at a time while none is one.
            for (std::uint64_t word; n - i >= 8; i += 8, counted += 4) {
                std::memcpy(&word, p + i, 8);
                const std::uint64_t lanes = (word & highBytes) ^ surrogate;  // a lane of zero is a surrogate
                if (((lanes - 0x0001000100010001ULL) & ~lanes & 0x8000800080008000ULL) != 0) break;
            }
            if (n - i < 2) break;
        }
        const unsigned unit = unitAt(i);
        if (isHighSurrogate(unit)) {
            if (n - i < 4) {
                if (!last) break;
            } else if (isLowSurrogate(unitAt(i + 2))) {
                i += 2;
            }
        }
        i += 2;
        ++counted;
    }
    if (last && i < n) {
        counted += n - i;
        i = n;
    }
    count += counted;
    return i;
}

std::size_t countRun(const TextEncoding& e, const unsigned char* p, std::size_t n, bool last,
                     std::uint64_t& count) {
    switch (e.kind) {
    case EncodingKind::Utf8:
        return countWith(utf8Sequence, takeThreeByteRun, p, n, last, count);
    case EncodingKind::DoubleByte:
        return countWith([&e](const unsigned char* q, std::size_t available) { return doubleByteSequence(e, q, available); },
                         takeNoRun, p, n, last, count);
    case EncodingKind::CLibrary:
        return countWith(cLibrarySequence, takeNoRun, p, n, last, count);
    case EncodingKind::Utf16LittleEndian:
    case EncodingKind::Utf16BigEndian:
        return countUtf16(e.kind == EncodingKind::Utf16BigEndian, p, n, last, count);
    case EncodingKind::SingleByte:
        break;
    }
    count += n;
    return n;
}

}  // namespace

void CharacterCounter::add(std::string_view bytes) {
    if (bytes.empty()) return;
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    if (carryLength_ > 0) {
        // Finish the sequence that the previous piece left open, counting on into the new bytes.
        unsigned char joined[2 * kMaxSequence];
        const std::size_t take = std::min(n, kMaxSequence);
        std::memcpy(joined, carry_, carryLength_);
        std::memcpy(joined + carryLength_, p, take);
        const std::size_t joinedLength = carryLength_ + take;
        const std::size_t used = countRun(*encoding_, joined, joinedLength, false, count_);
        if (used < carryLength_) {  // still open: the new piece was tiny, and all of it is in `joined`
            std::memmove(carry_, joined + used, joinedLength - used);
            carryLength_ = joinedLength - used;
            return;
        }
        p += used - carryLength_;
        n -= used - carryLength_;
        carryLength_ = 0;
    }
    const std::size_t used = countRun(*encoding_, p, n, false, count_);
    carryLength_ = n - used;
    std::memcpy(carry_, p + used, carryLength_);
}

std::uint64_t CharacterCounter::finish() {
    countRun(*encoding_, carry_, carryLength_, true, count_);
    const std::uint64_t total = count_;
    count_ = 0;
    carryLength_ = 0;
    return total;
}

void appendValidUtf8(std::string& out, std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = utf8Sequence(p + i, bytes.size() - i);
        if ((len == 1 && p[i] >= 0x80) || len == kIncomplete) {
            out += kReplacementCharacter;
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
}

namespace {
void appendUtf8(std::string& out, unsigned long codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string utf16DisplayText(std::string_view bytes, bool bigEndian) {
    const auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto unitAt = [&](std::size_t at) { return utf16UnitAt(p + at, bigEndian); };
    std::string out;
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        const unsigned unit = unitAt(i);
        if (isHighSurrogate(unit) && i + 4 <= bytes.size() && isLowSurrogate(unitAt(i + 2))) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out += kReplacementCharacter;
        } else {
            appendUtf8(out, unit);
        }
    }
    if (i < bytes.size()) out += kReplacementCharacter;  // an odd byte at the end
    return out;
}
}  // namespace

std::string displayText(std::string_view bytes, const TextEncoding& encoding) {
    if (encoding.isUtf16()) return utf16DisplayText(bytes, encoding.kind == EncodingKind::Utf16BigEndian);
    if (encoding.kind != EncodingKind::Utf8) return codePageDisplayText(bytes, encoding);
    std::string out;
    appendValidUtf8(out, bytes);
    return out;
}

std::uint64_t characterCount(std::string_view bytes, const TextEncoding& encoding) {
    std::uint64_t count = 0;
    countRun(encoding, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, count);
    return count;
}

std::size_t wholeCharacters(std::string_view bytes, const TextEncoding& encoding, std::uint64_t& count) {
    return countRun(encoding, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false, count);
}

std::uint64_t tabPosition(std::string_view line, const TextEncoding& encoding) {
    const auto tab = findControl(line, '\t', encoding);
    if (tab == std::string_view::npos) return 0;
    return characterCount(line.substr(0, tab), encoding) + 1;
}

}  // namespace sorting
