#pragma once
// A line longer than a read block arrives in pieces. This is the one place that follows such a
// line: it finds the first TAB across the pieces and counts the characters before it, and of a
// line without a TAB it counts every character and remembers where, near its end, a character
// begins, so that its question can show the end without holding the line.

#include "text/text_encoding.h"

#include <cstdint>
#include <deque>
#include <string_view>

namespace sorting {

class PiecedLine {
public:
    // How many bytes at its end a question shows of a line too long to show whole.
    explicit PiecedLine(const TextEncoding& encoding, std::uint64_t shownEnd)
        : encoding_(encoding), counter_(encoding), shownEnd_(shownEnd) {}

    void start();
    void add(std::string_view piece);

    std::uint64_t length() const { return length_; }
    // 1 + the characters before the first TAB; 0 while none has come.
    std::uint64_t tabPosition() const { return tabPosition_; }
    // For a whole line without a TAB: its characters, and a character boundary (counted from the
    // line's start) at most `shownEnd` bytes before its end, or as close to that as the pieces tell.
    std::uint64_t characters();
    std::uint64_t endExcerptStart() const { return boundaries_.front(); }

private:
    const TextEncoding& encoding_;
    CharacterCounter counter_;
    std::uint64_t shownEnd_;
    std::uint64_t length_ = 0;
    std::uint64_t tabPosition_ = 0;
    std::deque<std::uint64_t> boundaries_;  // where characters begin, the first one before the excerpt
};

}  // namespace sorting
