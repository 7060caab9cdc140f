#include "second_reading/rounds.h"

#include "sort_error.h"

#include <algorithm>
#include <cassert>

namespace sorting {

Rounds::Rounds(InputFile& input, const TextEncoding& encoding, ByteRange lines, const OutputLayout& layout,
               std::deque<LongLine>& longLines, std::size_t capacity)
    : input_(input),
      encoding_(encoding),
      lines_(lines),
      layout_(layout),
      unit_(encoding.unitSize()),
      capacity_(capacity),
      longLines_(longLines),
      next_(lines.begin) {}

std::uint64_t Rounds::count() const {
    const std::lock_guard lock(mutex_);
    return number_;
}

std::error_code Rounds::next(char* buffer, Round& round, bool& got) {
    // The read is under the lock, as where a round ends, and so where the next one begins, is known
    // only once its bytes are in. The readers still work side by side: one groups its round while
    // the other reads.
    const std::lock_guard lock(mutex_);
    got = false;
    if (next_ == lines_.end) return {};
    // A round begins at a line's start (or within a long line), so an unfinished line at the end of
    // the last one is read again here, whole.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, lines_.end - next_));
    std::size_t filled = 0;
    if (const std::error_code error = input_.readAt(next_, buffer, want, filled)) return error;
    if (filled != want) return SortError::inputChanged;  // the file has shrunk
    if (const std::error_code error = cut(buffer, filled, round)) return error;
    got = true;
    return {};
}

std::error_code Rounds::cut(char* buffer, std::size_t filled, Round& round) {
    round = {number_, next_, filled, false, inLongLine_, longSlot_};
    const bool atEnd = next_ + filled == lines_.end;
    if (!atEnd) {  // at the end, the last line needs no terminator
        // Up to the last CR that has the unit after it in the buffer, to tell whether a LF is its pair.
        const std::size_t cr = findLastControl(std::string_view(buffer, filled - unit_), '\r', encoding_);
        if (cr != std::string_view::npos) {
            round.linesEnd = cr + unit_;
            if (startsWithControl(std::string_view(buffer + round.linesEnd, filled - round.linesEnd), '\n', encoding_)) {
                round.linesEnd += unit_;
            }
        } else {  // a line longer than the round: this round is a piece of it
            round.piece = true;
            round.linesEnd = filled - unit_;
            if (!inLongLine_) {
                while (!longLines_.empty() && longLines_.front().offset < next_) longLines_.pop_front();
                longSlot_ = longLines_.empty() || longLines_.front().offset != next_
                                ? OutputLayout::kNoSlot
                                : layout_.slotFor(longLines_.front().tabPosition);
                if (longSlot_ == OutputLayout::kNoSlot) return SortError::inputChanged;
                inLongLine_ = true;
            }
            round.longSlot = longSlot_;
        }
    }
    if (!round.piece) inLongLine_ = false;
    assert(round.linesEnd > 0 && (atEnd || round.linesEnd % unit_ == 0));
    next_ += round.linesEnd;
    ++number_;
    handedOut_.store(next_ - lines_.begin, std::memory_order_relaxed);
    return {};
}

}  // namespace sorting
