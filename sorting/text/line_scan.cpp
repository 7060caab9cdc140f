// The block scan. Each encoding turns 64 bytes into four masks: where a TAB and a CR stand, where
// a character begins, and where a line's count may not be read off the character starts (invalid
// UTF-8 near it): a line whose source part meets such a bit is counted the plain way instead.
// Lines then come off the masks a bit search each, and a source part's characters are a popcount.
#include "text/line_scan.h"

#include "text/byte_masks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sorting {

namespace {

using namespace byte_masks;

struct BlockMasks {
    std::uint64_t tab = 0;     // at the first byte of a TAB unit
    std::uint64_t cr = 0;      // at the first byte of a CR unit
    std::uint64_t starts = 0;  // at the first byte of each character
    std::uint64_t unsure = 0;  // a source part that meets one of these is counted the plain way
};

// UTF-8. In valid text the characters are the bytes that are no continuation byte; that holds for
// a source part when every continuation byte comes where a lead byte before it expects one, and
// every expected one comes, with the narrower second bytes after E0, ED, F0 and F4. Each place
// where this fails is unsure, and so is the byte after it: a line that starts just past a CR where
// a continuation byte was expected would otherwise take the rest of that sequence for valid.
class Utf8Masks {
public:
    [[gnu::always_inline]] BlockMasks next(const Block& block, std::uint64_t valid) {
        BlockMasks m;
        m.tab = equalTo(block, '\t') & valid;
        m.cr = equalTo(block, '\r') & valid;
        std::uint64_t continuation = 0, leads = 0, leadsOf3 = 0, leadsOf4 = 0, rare = 0;
        if (any(block, [](Lanes v) { return v; })) {
            continuation = masked(block, 0xC0, 0x80);
            // Most text has no lead byte of F0 and more, nor E0 or ED: then the lead bytes are
            // those of C2 and more, and those of three bytes from E0 on.
            if (!any(block, [](Lanes v) { return lanes((v >= 0xF0) | (v == 0xE0) | (v == 0xED)); })) {
                leads = maskOf(block, [](Lanes v) { return lanes(v >= 0xC2); });
                leadsOf3 = maskOf(block, [](Lanes v) { return lanes(v >= 0xE0); });
            } else {
                leads = within(block, 0xC2, 0xF4);
                leadsOf3 = within(block, 0xE0, 0xF4);
                leadsOf4 = within(block, 0xF0, 0xF4);
                rare = maskOf(block, [](Lanes v) { return lanes((v == 0xE0) | (v == 0xED) | (v == 0xF0) | (v == 0xF4)); });
            }
        }
        const std::uint64_t expected = (leads << 1 | leads_ >> 63) | (leadsOf3 << 2 | leadsOf3_ >> 62) |
                                       (leadsOf4 << 3 | leadsOf4_ >> 61);
        std::uint64_t wrong = expected ^ continuation;
        if ((rare | rare_ >> 63) != 0) {
            wrong |= narrowSecondBytes(block, continuation);
        } else {
            e0_ = ed_ = f0_ = f4_ = 0;
        }
        m.starts = ~continuation;
        m.unsure = wrong | wrong << 1 | wrong_ >> 63;
        leads_ = leads;
        leadsOf3_ = leadsOf3;
        leadsOf4_ = leadsOf4;
        rare_ = rare;
        wrong_ = wrong;
        return m;
    }

private:
    // Continuation bytes outside the range that E0, ED, F0 or F4 before them allow.
    std::uint64_t narrowSecondBytes(const Block& block, std::uint64_t continuation) {
        const std::uint64_t e0 = equalTo(block, 0xE0), ed = equalTo(block, 0xED);
        const std::uint64_t f0 = equalTo(block, 0xF0), f4 = equalTo(block, 0xF4);
        const std::uint64_t belowA0 = within(block, 0x80, 0x9F), below90 = within(block, 0x80, 0x8F);
        const std::uint64_t wrong = ((e0 << 1 | e0_ >> 63) & belowA0) | ((ed << 1 | ed_ >> 63) & continuation & ~belowA0) |
                                    ((f0 << 1 | f0_ >> 63) & below90) | ((f4 << 1 | f4_ >> 63) & continuation & ~below90);
        e0_ = e0;
        ed_ = ed;
        f0_ = f0;
        f4_ = f4;
        return wrong;
    }

    // The previous block's masks, whose top bits reach into this one.
    std::uint64_t leads_ = 0, leadsOf3_ = 0, leadsOf4_ = 0, rare_ = 0, wrong_ = 0;
    std::uint64_t e0_ = 0, ed_ = 0, f0_ = 0, f4_ = 0;
};

// A double-byte code page: a lead byte and the trail byte after it are one character, unless that
// lead byte is itself the trail of the pair before. Within a run of places where a lead byte is
// followed by a trail byte, every other place, from the run's first, is the second byte of a pair.
class DoubleByteMasks {
public:
    DoubleByteMasks(const LineScanner::ByteRanges& leads, const LineScanner::ByteRanges& trails,
                    const TextEncoding& encoding)
        : leads_(leads), trails_(trails), encoding_(encoding) {}

    [[gnu::always_inline]] BlockMasks next(const Block& block, std::uint64_t valid) {
        BlockMasks m;
        m.tab = equalTo(block, '\t') & valid;
        m.cr = equalTo(block, '\r') & valid;
        const std::uint64_t highBytes = high(block);
        if (highBytes == 0 && lead_ >> 63 == 0) {  // no pair begins or ends here
            m.starts = ~std::uint64_t{0};
            lead_ = second_ = 0;
            return m;
        }
        std::uint64_t lead = 0, trail = 0;
        classify(block, lead, trail);
        lead &= highBytes;  // a byte below 0x80 is always a character of its own
        // Places where a lead byte is followed by a trail byte; where the byte before the first
        // was a second byte, it starts no pair.
        const std::uint64_t pairs = (lead << 1 | lead_ >> 63) & trail & ~(second_ >> 63);
        const std::uint64_t runStarts = pairs & ~(pairs << 1);
        // Adding a run's first bit carries through the run and clears it: left are the runs that begin elsewhere.
        const std::uint64_t runsFromEven = pairs & ~(pairs + (runStarts & kEvenBits));
        const std::uint64_t runsFromOdd = pairs & ~(pairs + (runStarts & ~kEvenBits));
        const std::uint64_t second = (runsFromEven & kEvenBits) | (runsFromOdd & ~kEvenBits);
        m.starts = ~second;
        lead_ = lead;
        second_ = second;
        return m;
    }

private:
    static std::uint64_t in(const Block& block, const LineScanner::ByteRanges& ranges) {
        const auto& b = ranges.bounds;
        return within(block, b[0], b[1]) | within(block, b[2], b[3]);
    }
    void classify(const Block& block, std::uint64_t& lead, std::uint64_t& trail) const {
        if (leads_.fit && trails_.fit) {
            lead = in(block, leads_);
            trail = in(block, trails_);
            return;
        }
        unsigned char bytes[64];
        std::memcpy(bytes, &block, sizeof bytes);
        for (unsigned k = 0; k < 64; ++k) {
            lead |= std::uint64_t{encoding_.isLead[bytes[k]]} << k;
            trail |= std::uint64_t{encoding_.isTrail[bytes[k]]} << k;
        }
    }

    const LineScanner::ByteRanges& leads_;
    const LineScanner::ByteRanges& trails_;
    const TextEncoding& encoding_;
    std::uint64_t lead_ = 0, second_ = 0;  // the previous block's
};

// UTF-16 in either byte order: a unit is a character unless it is a low surrogate after a high one.
template <bool bigEndian>
class Utf16Masks {
public:
    [[gnu::always_inline]] BlockMasks next(const Block& block, std::uint64_t valid) {
        // Whole units only: a unit at an even byte whose second byte is there too.
        valid &= valid >> 1 & kEvenBits;
        BlockMasks m;
        const std::uint64_t zero = equalTo(block, 0);
        m.tab = unitsOf(equalTo(block, '\t'), zero) & valid;
        m.cr = unitsOf(equalTo(block, '\r'), zero) & valid;
        m.starts = kEvenBits;
        const std::uint64_t surrogates = atUnit(masked(block, 0xF8, 0xD8));
        if (surrogates != 0 || high_ >> 62 != 0) {
            const std::uint64_t highs = atUnit(masked(block, 0xFC, 0xD8));
            const std::uint64_t lows = surrogates & ~highs;
            m.starts &= ~(lows & (highs << 2 | high_ >> 62));
            high_ = highs;
        } else {
            high_ = 0;
        }
        return m;
    }

private:
    // A unit's bytes: the low one holds the control character, the high one is zero.
    static std::uint64_t unitsOf(std::uint64_t lowByte, std::uint64_t zero) {
        return bigEndian ? zero & lowByte >> 1 & kEvenBits : lowByte & zero >> 1 & kEvenBits;
    }
    // A test of the high byte, at the unit's first byte.
    static std::uint64_t atUnit(std::uint64_t highByte) { return (bigEndian ? highByte : highByte >> 1) & kEvenBits; }

    std::uint64_t high_ = 0;  // the previous block's high surrogates
};

// Every byte is a character; or, for the C library's encodings, every count is the plain one.
class PlainMasks {
public:
    explicit PlainMasks(bool countPlainly) : unsure_(countPlainly ? ~std::uint64_t{0} : 0) {}
    [[gnu::always_inline]] BlockMasks next(const Block& block, std::uint64_t valid) {
        return {equalTo(block, '\t') & valid, equalTo(block, '\r') & valid, ~std::uint64_t{0}, unsure_};
    }

private:
    std::uint64_t unsure_;
};

// The walk over the blocks' masks: the lines found so far, and the one open. Lines come off the
// CR bits a bit search each; until its TAB, the open line's characters are a count of start bits.
// `kUnit` is the encoding's code unit, in bytes. Holds the text and the room it was given;
// `cursor_` is where the bits not yet walked begin, never before the open line's start. Its steps
// and the masks' are inlined into the one loop, whose state then stays in registers: measured a
// quarter faster than calls for each block.
template <std::size_t kUnit>
class Walk {
public:
    Walk(std::string_view text, bool atEnd, const TextEncoding& encoding, ScannedLine* out, std::size_t room)
        : bytes_(reinterpret_cast<const unsigned char*>(text.data())),
          size_(text.size()),
          atEnd_(atEnd),
          encoding_(encoding),
          lineFeed_(encoding.lineEnd().data() + kUnit),
          out_(out),
          room_(room) {}

    // The lines of the block at `base`, as its masks tell; false once the walk stops in it: its
    // room is full, or the unit after a CR, which may be its LF, is still to come.
    [[gnu::always_inline]] bool take(const BlockMasks& m, std::size_t base) {
        for (;;) {
            const std::uint64_t crs = m.cr & from(static_cast<unsigned>(cursor_ - base));
            const unsigned crBit = crs != 0 ? static_cast<unsigned>(std::countr_zero(crs)) : 64;
            if (line_.tabPosition == 0) countSource(m, base, crBit);
            if (crBit == 64) {
                cursor_ = std::max(cursor_, base + 64);
                return true;
            }
            if (!endLine(base + crBit)) return false;
        }
    }

    // The walk as it stands; at the end of the text, with the last line, which has no terminator.
    ScanResult result() const { return result_; }
    ScanResult finish() {
        if (atEnd_ && line_.start < size_) {
            out_[result_.lines++] = {size_ - line_.start, line_.tabPosition, 0};
            result_.bytes = size_;
        }
        return result_;
    }

private:
    // The line being walked: where it starts, and until its TAB is met, the characters before it.
    struct OpenLine {
        std::size_t start = 0;
        std::uint64_t characters = 0;
        bool unsure = false;
        std::uint64_t tabPosition = 0;  // 0 until the TAB is met
    };

    // Counts the open line's characters in the block up to its TAB or the CR at `crBit`, and its
    // tab position once the TAB is met.
    [[gnu::always_inline]] void countSource(const BlockMasks& m, std::size_t base, unsigned crBit) {
        const std::uint64_t live = from(static_cast<unsigned>(cursor_ - base));
        const std::uint64_t tabs = m.tab & live & below(crBit);
        const unsigned end = tabs != 0 ? static_cast<unsigned>(std::countr_zero(tabs)) : crBit;
        line_.characters += bitCount(m.starts & live & below(end));
        // At the TAB too: an unfinished sequence before it is unsure there.
        line_.unsure |= (m.unsure & live & below(tabs != 0 ? end + 1 : end)) != 0;
        if (tabs == 0) return;
        const std::string_view source(reinterpret_cast<const char*>(bytes_) + line_.start, base + end - line_.start);
        line_.tabPosition = 1 + (line_.unsure ? characterCount(source, encoding_) : line_.characters);
    }

    // Ends the open line at its CR, at `cr`; false when the walk stops there.
    [[gnu::always_inline]] bool endLine(std::size_t cr) {
        const bool unitAfter = cr + 2 * kUnit <= size_;
        if (!unitAfter && !atEnd_) return false;  // its LF may come in the next text
        const bool crLf = unitAfter && std::memcmp(bytes_ + cr + kUnit, lineFeed_, kUnit) == 0;
        const std::size_t next = cr + (crLf ? 2 : 1) * kUnit;
        out_[result_.lines++] = {cr - line_.start, line_.tabPosition, next - cr};
        result_.bytes = next;
        line_ = OpenLine{next};
        cursor_ = next;
        return result_.lines < room_;
    }

    const unsigned char* bytes_;
    std::size_t size_;
    bool atEnd_;
    const TextEncoding& encoding_;
    const char* lineFeed_;  // its code unit
    ScannedLine* out_;
    std::size_t room_;
    ScanResult result_;
    OpenLine line_;
    std::size_t cursor_ = 0;
};

// The blocks of `text` through `masks`, whole ones straight from the text, the last filled up.
template <std::size_t kUnit, class Masks>
ScanResult walk(Masks masks, std::string_view text, bool atEnd, const TextEncoding& encoding, ScannedLine* out,
                std::size_t room) {
    if (room == 0) return {};
    Walk<kUnit> walk(text, atEnd, encoding, out, room);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t base = 0;
    for (; text.size() - base >= 64; base += 64) {
        if (!walk.take(masks.next(load(bytes + base), ~std::uint64_t{0}), base)) return walk.result();
    }
    if (base < text.size()) {
        unsigned char tail[64] = {};
        std::memcpy(tail, bytes + base, text.size() - base);
        if (!walk.take(masks.next(load(tail), below(static_cast<unsigned>(text.size() - base))), base)) {
            return walk.result();
        }
    }
    return walk.finish();
}

// The set of bytes, from `lowest` up, that `member` holds, as up to two ranges.
LineScanner::ByteRanges rangesOf(const std::array<bool, 256>& member, unsigned lowest) {
    LineScanner::ByteRanges ranges;
    unsigned count = 0;
    for (unsigned b = lowest; b < 256; ++b) {
        if (!member[b] || (b > lowest && member[b - 1])) continue;
        unsigned last = b;
        while (last + 1 < 256 && member[last + 1]) ++last;
        if (count == 2) return {};
        ranges.bounds[2 * count] = static_cast<unsigned char>(b);
        ranges.bounds[2 * count + 1] = static_cast<unsigned char>(last);
        ++count;
    }
    if (count == 0) return {};  // an empty set is no range: the table says it
    if (count == 1) {
        ranges.bounds[2] = ranges.bounds[0];
        ranges.bounds[3] = ranges.bounds[1];
    }
    ranges.fit = true;
    return ranges;
}

}  // namespace

LineScanner::LineScanner(const TextEncoding& encoding) : encoding_(encoding) {
    if (encoding.kind == EncodingKind::DoubleByte) {
        leads_ = rangesOf(encoding.isLead, 0x80);
        trails_ = rangesOf(encoding.isTrail, 0);
    }
}

ScanResult LineScanner::scan(std::string_view text, bool atEnd, ScannedLine* out, std::size_t room) const {
    switch (encoding_.kind) {
    case EncodingKind::Utf8:
        return walk<1>(Utf8Masks(), text, atEnd, encoding_, out, room);
    case EncodingKind::DoubleByte:
        return walk<1>(DoubleByteMasks(leads_, trails_, encoding_), text, atEnd, encoding_, out, room);
    case EncodingKind::Utf16LittleEndian:
        return walk<2>(Utf16Masks<false>(), text, atEnd, encoding_, out, room);
    case EncodingKind::Utf16BigEndian:
        return walk<2>(Utf16Masks<true>(), text, atEnd, encoding_, out, room);
    case EncodingKind::CLibrary:
        return walk<1>(PlainMasks(true), text, atEnd, encoding_, out, room);
    case EncodingKind::SingleByte:
        break;
    }
    return walk<1>(PlainMasks(false), text, atEnd, encoding_, out, room);
}

}  // namespace sorting
