#pragma once
// The second reading goes through the file in rounds of whole lines, handed out in file order to
// whichever reader asks next. A line too long for a round comes in pieces, a round each; the
// first reading told its tab position, as its first piece need not reach its TAB.

#include "files.h"
#include "findings/byte_range.h"
#include "findings/long_line.h"
#include "second_reading/output_layout.h"
#include "text/text_encoding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>

namespace sorting {

// One round, as read into a reader's buffer.
struct Round {
    std::uint64_t number = 0;  // in file order, from 0
    std::uint64_t offset = 0;  // where the buffer's first byte stands in the file
    std::size_t linesEnd = 0;  // the round's lines (or its piece of a long line) end here in the buffer
    bool piece = false;        // a piece of a long line, and nothing else
    bool restOfLongLine = false;  // its first line is the rest of a long line, which goes to `longSlot`
    std::uint32_t longSlot = OutputLayout::kNoSlot;
};

// Owns where the next round starts. Invariant: rounds are numbered in file order, and every byte
// from the first line to the end of the file belongs to exactly one of them.
class Rounds {
public:
    // `capacity`: a round's bytes at most, a whole number of code units, four at least.
    // `longLines` holds, in file order, at least every line of capacity / 2 bytes or more.
    Rounds(InputFile& input, const TextEncoding& encoding, ByteRange lines, const OutputLayout& layout,
           std::deque<LongLine>& longLines, std::size_t capacity);

    std::size_t capacity() const { return capacity_; }
    // Reads the next round into `buffer` (of capacity() bytes). False in `got` at the end.
    std::error_code next(char* buffer, Round& round, bool& got);
    // The bytes of the rounds handed out so far, from the first line.
    std::uint64_t bytesHandedOut() const { return handedOut_.load(std::memory_order_relaxed); }
    // The rounds handed out so far.
    std::uint64_t count() const;

private:
    std::error_code cut(char* buffer, std::size_t filled, Round& round);

    InputFile& input_;
    const TextEncoding& encoding_;
    const ByteRange lines_;
    const OutputLayout& layout_;
    const std::size_t unit_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;         // guards what follows
    std::deque<LongLine>& longLines_;
    std::uint64_t next_;               // where the next round starts: a line's start, or within a long line
    std::uint64_t number_ = 0;
    bool inLongLine_ = false;          // next_ lies within a long line, whose slot is longSlot_
    std::uint32_t longSlot_ = OutputLayout::kNoSlot;
    std::atomic<std::uint64_t> handedOut_{0};
};

}  // namespace sorting
