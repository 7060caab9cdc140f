#pragma once
// Finds the lines of a stretch of text, and each line's tab position, in one walk over it that
// tests 64 bytes at a step: the TABs, the CRs and where characters begin, as masks of bits. A line
// ends at CR LF or at a lone CR, in the code units of the encoding; a lone LF is part of the line.
// Both readings take their lines from it.

#include "text/text_encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorting {

struct ScannedLine {
    std::size_t length = 0;         // bytes before its terminator
    std::uint64_t tabPosition = 0;  // 1 + the characters before its first TAB; 0 without one
    std::size_t terminator = 0;     // bytes of its CR LF or lone CR; 0 for a last line without one

    bool operator==(const ScannedLine&) const = default;
};

struct ScanResult {
    std::size_t lines = 0;  // found
    std::size_t bytes = 0;  // that they take, terminators included

    bool operator==(const ScanResult&) const = default;
};

// What scan() needs of the encoding, worked out once. Holds no state between scans.
class LineScanner {
public:
    explicit LineScanner(const TextEncoding& encoding);

    // The whole lines at the start of `text`, which starts at a line's start, up to `room` of them
    // into `out`. Before the end (`atEnd` false) a line is whole once the code unit after its CR is
    // in `text`, as that may be the LF of its CR LF; at the end, the last line needs no terminator.
    ScanResult scan(std::string_view text, bool atEnd, ScannedLine* out, std::size_t room) const;

    // Up to two ranges of byte values, from first to last, where a test needs no table.
    struct ByteRanges {
        std::array<unsigned char, 4> bounds{};  // first and last of each; a single range twice
        bool fit = false;                       // false: the set needs more, and the table is used
    };

private:
    const TextEncoding& encoding_;
    ByteRanges leads_;   // of a double-byte encoding: bytes of 0x80 and more that begin a pair
    ByteRanges trails_;  // and the bytes that may end it
};

// The same lines a line at a time, with the encoding's plain searches and counts: what scan()
// gives for every text, valid or not.
ScanResult scanLinesOneByOne(std::string_view text, bool atEnd, const TextEncoding& encoding, ScannedLine* out,
                             std::size_t room);

}  // namespace sorting
