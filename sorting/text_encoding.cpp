#include "text_encoding.h"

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

std::uint64_t tabPosition(std::string_view line, const TextEncoding& encoding) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return 0;
    std::uint64_t count = 0;
    countRun(encoding, reinterpret_cast<const unsigned char*>(line.data()), tab, true, count);
    return count + 1;
}

}  // namespace sorting
