#include "round_writer.h"

#include "sort_error.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sorting {

namespace {
constexpr std::size_t kNotFound = std::string_view::npos;
constexpr std::uint64_t kPassOnEvery = std::uint64_t{8} << 20;
constexpr std::uint64_t kPage = 4096;

// Tab positions as seven bits a byte, low first: never more bytes than the line they belong to.
unsigned char* appendPosition(unsigned char* out, std::uint64_t position) {
    do {
        *out = static_cast<unsigned char>(position & 0x7F);
        position >>= 7;
        if (position != 0) *out |= 0x80;
        ++out;
    } while (position != 0);
    return out;
}

// The unit each region's writes begin and end on: as many pages as the bytes kept back allow for
// every region, up to 64 KiB, and a power of two, so that the system can take them in large pieces.
std::size_t keptUnitFor(std::size_t keptBackBytes, std::size_t regions) {
    const std::size_t share = keptBackBytes / std::max<std::size_t>(regions, 1);
    return std::bit_floor(std::clamp<std::size_t>(share, kPage, std::size_t{64} << 10));
}

std::uint64_t takePosition(const unsigned char*& in) {
    std::uint64_t position = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        position |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return position;
    }
}
}  // namespace

std::uint64_t RoundWriter::longLineBytes(std::size_t roundSize, const TextEncoding& encoding) {
    // Only a line that does not end within a whole round comes in pieces, and such a line is longer than this.
    const std::size_t unit = encoding.unitSize();
    return std::max(roundSize, 4 * unit) / unit * unit / 2;
}

RoundWriter::RoundWriter(InputFile& input, OutputFile& output, OutputLayout& layout, const TextEncoding& encoding,
                         std::deque<LongLine>& longLines, FilePart range, std::size_t readers, std::size_t roundSize,
                         std::size_t keptBackBytes, PartsInParallel& parallel)
    : input_(input),
      output_(output),
      layout_(layout),
      encoding_(encoding),
      longLines_(longLines),
      range_(range),
      readers_(readers),
      unit_(encoding.unitSize()),
      lineEnd_(encoding.lineEnd()),
      parallel_(parallel),
      capacity_(2 * longLineBytes(roundSize, encoding)),
      buffer_(capacity_),
      bufferOffset_(range.begin),
      cuts_(readers + 1),
      bytes_(readers, std::vector<std::uint64_t>(layout.slotCount())),
      keptUnit_(keptUnitFor(keptBackBytes, layout.slotCount())),
      keptBack_(keptBackBytes / keptUnit_ * keptUnit_),
      keptSpace_(layout.slotCount(), kNoSpace),
      keptBytes_(layout.slotCount()),
      writtenTo_(layout.slotCount()),
      passedOnTo_(layout.slotCount()),
      passWrittenTo_(layout.slotCount()),
      barrier_(readers, PhaseDone{this}) {
    // Only the pages a round uses take memory. A share of the round holds no more lines than
    // bytes, and each line's position takes no more bytes than the line.
    for (std::size_t i = 0; i < readers; ++i) positions_.emplace_back(capacity_ + 16);
    for (std::uint32_t slot = 0; slot < layout.slotCount(); ++slot) passedOnTo_[slot] = layout.slot(slot).cursor / kPage * kPage;
    const auto spaces = static_cast<std::uint32_t>(std::min<std::size_t>(layout.slotCount(), keptBackBytes / keptUnit_));
    for (std::uint32_t space = spaces; space > 0; --space) freeSpaces_.push_back(space - 1);
    for (Groups& groups : groups_) {
        // A line grows by its line end at most, so a round's lines take at most twice its bytes.
        groups.bytes = PageBuffer(2 * capacity_ + lineEnd_.size());
        groups.writes.reserve(layout.slotCount() + 1);
    }
}

void RoundWriter::work(std::size_t index) {
    if (index == readers_) {
        writeOut();
    } else if (index == readers_ + 1) {
        passOnToDisk();
    } else {
        read(index);
    }
}

void RoundWriter::read(std::size_t index) {
    for (;;) {
        readShare(index);
        barrier_.arriveAndWait();
        if (quit_) return;
        if (!pieceRound_) countShare(index);
        barrier_.arriveAndWait();
        if (quit_) return;
        if (!pieceRound_) groupShare(index);
        barrier_.arriveAndWait();
        if (quit_) return;
    }
}

void RoundWriter::writeOut() {
    for (unsigned next = 0;;) {  // the next round to write
        std::size_t rounds = 1;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return groups_[next % kGroups].full || readingDone_ || failed_; });
            if (!groups_[next % kGroups].full || failed_) break;
            // When the readers are ahead, several rounds at once, each region in one write; one
            // buffer always stays for them to fill.
            while (rounds < kGroups - 1 && groups_[(next + rounds) % kGroups].full) ++rounds;
        }
        if (const std::error_code error = writeRounds(next, rounds)) {
            fail(true, error);
            break;
        }
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < rounds; ++i) {
            Groups& groups = groups_[(next + i) % kGroups];
            for (const Write& write : groups.writes) {
                // Up to the end of its groups so far, but for what waits of them.
                writtenTo_[write.slot] = write.at + write.size - keptBytes_[write.slot];
                notYetPassedOn_ += write.size;
            }
            groups.full = false;
        }
        next += static_cast<unsigned>(rounds);
        changed_.notify_all();
    }
    const std::lock_guard lock(mutex_);
    writingDone_ = true;
    changed_.notify_all();
}

std::error_code RoundWriter::writeRounds(unsigned first, std::size_t rounds) {
    // Each round lists its groups by slot; a slot's groups of consecutive rounds follow each other in the output.
    std::size_t at[kGroups] = {};
    for (;;) {
        std::uint32_t slot = OutputLayout::kNoSlot;
        for (std::size_t i = 0; i < rounds; ++i) {
            const std::vector<Write>& writes = groups_[(first + i) % kGroups].writes;
            if (at[i] < writes.size()) slot = std::min(slot, writes[at[i]].slot);
        }
        if (slot == OutputLayout::kNoSlot) return {};
        std::string_view pieces[kGroups];
        std::size_t count = 0;
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < rounds; ++i) {
            const Groups& groups = groups_[(first + i) % kGroups];
            if (at[i] == groups.writes.size() || groups.writes[at[i]].slot != slot) continue;
            const Write& write = groups.writes[at[i]++];
            if (count == 0) offset = write.at;
            pieces[count++] = std::string_view(groups.bytes.data() + write.from, write.size);
        }
        if (const std::error_code error = writeRegion(slot, offset, pieces, count)) return error;
    }
}

std::error_code RoundWriter::writeRegion(std::uint32_t slot, std::uint64_t offset, const std::string_view* pieces,
                                         std::size_t count) {
    // The system takes writes that are large, and begin and end on boundaries of large pieces of
    // the file, at much less cost, and passes their pages to the disk at less cost too. So the
    // bytes after a region's last whole unit wait in a space of their own to go before its next
    // bytes: only a region's first write begins within a unit, and only its last ends within one.
    // Only when the regions are very many do some find no space left; their bytes go at once.
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += pieces[i].size();
    std::uint32_t& space = keptSpace_[slot];
    std::uint32_t& kept = keptBytes_[slot];
    const std::uint64_t start = offset - kept;  // what waits goes right before the new bytes
    const std::uint64_t end = offset + size;
    const bool last = end == layout_.slot(slot).end;
    if (space == kNoSpace && !last && !freeSpaces_.empty()) {
        space = freeSpaces_.back();
        freeSpaces_.pop_back();
    }
    // Up to the last unit boundary; kept bytes begin on one, and are less than a unit.
    const std::uint64_t through = space == kNoSpace || last ? end : std::max(start, end / keptUnit_ * keptUnit_);
    char* const keep = space == kNoSpace ? nullptr : keptBack_.data() + std::size_t{space} * keptUnit_;
    std::uint64_t from = 0;  // of the new bytes, the first that waits
    if (through > start) {
        std::string_view gathered[kGroups + 1];
        std::size_t pieceCount = 0;
        if (kept > 0) gathered[pieceCount++] = std::string_view(keep, kept);
        for (std::size_t i = 0; i < count && from < through - offset; ++i) {
            gathered[pieceCount++] = pieces[i].substr(0, static_cast<std::size_t>(through - offset - from));
            from += gathered[pieceCount - 1].size();
        }
        if (const std::error_code error = output_.writeAt(start, gathered, pieceCount)) return error;
        kept = 0;
    }
    for (std::size_t i = 0, at = 0; i < count; at += pieces[i].size(), ++i) {
        if (at + pieces[i].size() <= from) continue;
        const std::size_t skip = from > at ? static_cast<std::size_t>(from - at) : 0;
        std::memcpy(keep + kept, pieces[i].data() + skip, pieces[i].size() - skip);
        kept += static_cast<std::uint32_t>(pieces[i].size() - skip);
    }
    if (last && space != kNoSpace) {
        freeSpaces_.push_back(space);
        space = kNoSpace;
    }
    return {};
}

void RoundWriter::passOnToDisk() {
    // Only whole pages behind each region's end so far: those are not written again.
    std::vector<std::uint64_t>& startedTo = passedOnTo_;
    std::vector<std::uint64_t>& writtenTo = passWrittenTo_;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return notYetPassedOn_ >= kPassOnEvery || writingDone_; });
            if (writingDone_) return;  // committing flushes the rest
            std::copy(writtenTo_.begin(), writtenTo_.end(), writtenTo.begin());
            notYetPassedOn_ = 0;
        }
        for (std::uint32_t slot = 0; slot < startedTo.size(); ++slot) {
            const std::uint64_t end = writtenTo[slot] / kPage * kPage;
            if (end <= startedTo[slot]) continue;
            output_.startWritingOut(startedTo[slot], end - startedTo[slot]);
            startedTo[slot] = end;
        }
    }
}

void RoundWriter::phaseDone() {
    if (failed_) {
        quit_ = true;
    } else if (phase_ == 0) {
        afterReading();
    } else if (phase_ == 1) {
        afterCounting();
    } else {
        afterGrouping();
    }
    phase_ = (phase_ + 1) % 3;
    if (quit_) {
        const std::lock_guard lock(mutex_);
        readingDone_ = true;
        changed_.notify_all();
    }
}

std::size_t RoundWriter::toRead() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - carried_, range_.end - (bufferOffset_ + carried_)));
}

void RoundWriter::readShare(std::size_t index) {
    const std::uint64_t from = bufferOffset_ + carried_;
    const std::size_t want = toRead();
    auto cut = [&](std::size_t share) {
        if (share == readers_) return want;
        const std::size_t at = want / readers_ * share;
        return at - at % unit_;
    };
    const std::size_t begin = cut(index);
    const std::size_t size = cut(index + 1) - begin;
    if (size == 0) return;
    std::size_t got = 0;
    if (const std::error_code error = input_.readAt(from + begin, buffer_.data() + carried_ + begin, size, got)) {
        fail(false, error);
    } else if (got != size) {
        fail(false, SortError::inputChanged);  // the file has shrunk
    }
}

void RoundWriter::afterReading() {
    filled_ = carried_ + toRead();
    atEnd_ = bufferOffset_ + filled_ == range_.end;
    if (parallel_.stopped()) {
        quit_ = true;
        return;
    }
    const char* data = buffer_.data();
    pieceRound_ = false;
    if (atEnd_) {
        linesEnd_ = filled_;  // the last line needs no terminator
    } else {
        // Up to the last CR that has the unit after it in the buffer, to tell whether a LF is its pair.
        const std::size_t cr = findLastControl(std::string_view(data, filled_ - unit_), '\r', encoding_);
        if (cr != kNotFound) {
            linesEnd_ = cr + unit_;
            if (startsWithControl(std::string_view(data + linesEnd_, filled_ - linesEnd_), '\n', encoding_)) {
                linesEnd_ += unit_;
            }
        } else {  // a line longer than the round: this round is a piece of it
            pieceRound_ = true;
            linesEnd_ = filled_ - unit_;
            if (!inLongLine_) {
                while (!longLines_.empty() && longLines_.front().offset < bufferOffset_) longLines_.pop_front();
                longSlot_ = longLines_.empty() || longLines_.front().offset != bufferOffset_
                                ? OutputLayout::kNoSlot
                                : layout_.slotFor(longLines_.front().tabPosition);
                if (longSlot_ == OutputLayout::kNoSlot) {
                    fail(false, SortError::inputChanged);
                    quit_ = true;
                    return;
                }
                inLongLine_ = true;
            }
        }
    }
    cuts_[0] = 0;
    cuts_[readers_] = linesEnd_;
    for (std::size_t share = 1; share < readers_; ++share) {
        const std::size_t at = linesEnd_ / readers_ * share;
        cuts_[share] = std::max(cuts_[share - 1], nextLineStart(at - at % unit_));
    }
}

std::size_t RoundWriter::nextLineStart(std::size_t from) const {
    if (from == 0) return 0;
    // The round's lines end with a whole terminator, so its end tells whether a LF follows a CR.
    const std::size_t start = from - unit_;
    const std::size_t at = firstLineStart(std::string_view(buffer_.data() + start, linesEnd_ - start), true, encoding_);
    return at == kNotFound ? linesEnd_ : start + at;
}

template <class Visit>
void RoundWriter::forEachLine(std::size_t index, Visit visit) const {
    const char* data = buffer_.data();
    const std::size_t end = cuts_[index + 1];
    for (std::size_t at = cuts_[index]; at < end;) {
        const std::string_view rest(data + at, end - at);
        const std::size_t cr = findControl(rest, '\r', encoding_);
        const std::size_t length = cr == kNotFound ? rest.size() : cr;
        // The rest of a long line begins the round; it goes where its first piece went.
        const bool restOfLongLine = at == 0 && inLongLine_;
        if (!visit(rest.substr(0, length), restOfLongLine)) return;
        at += length;
        if (cr == kNotFound) break;
        at += unit_;
        if (startsWithControl(std::string_view(data + at, end - at), '\n', encoding_)) at += unit_;
    }
}

void RoundWriter::countShare(std::size_t index) {
    std::vector<std::uint64_t>& bytes = bytes_[index];
    auto* positions = reinterpret_cast<unsigned char*>(positions_[index].data());
    forEachLine(index, [&](std::string_view line, bool restOfLongLine) {
        std::uint32_t slot = longSlot_;
        if (!restOfLongLine) {
            const std::uint64_t position = tabPosition(line, encoding_);
            slot = layout_.slotFor(position);
            if (slot == OutputLayout::kNoSlot) {
                fail(false, SortError::inputChanged);  // a tab position the first reading did not find
                return false;
            }
            positions = appendPosition(positions, position);
        }
        bytes[slot] += line.size() + lineEnd_.size();
        return true;
    });
}

RoundWriter::Groups& RoundWriter::emptyGroups() {
    Groups& groups = groups_[round_ % kGroups];
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !groups.full || failed_; });
    return groups;
}

bool RoundWriter::placeGroup(Groups& groups, std::uint32_t slot, std::uint64_t from, std::uint64_t size) {
    OutputLayout::Slot& region = layout_.slot(slot);
    if (size > region.end - region.cursor) {
        fail(false, SortError::inputChanged);  // more lines of this position than the first reading found
        return false;
    }
    groups.writes.push_back({slot, region.cursor, from, size});
    region.cursor += size;
    return true;
}

void RoundWriter::afterCounting() {
    Groups& groups = emptyGroups();
    groups.writes.clear();
    if (failed_) {
        quit_ = true;
    } else if (pieceRound_) {
        std::memcpy(groups.bytes.data(), buffer_.data(), linesEnd_);
        quit_ = !placeGroup(groups, longSlot_, 0, linesEnd_);
    } else {
        // Each region's group holds the readers' lines in reader order, which is file order.
        std::uint64_t at = 0;
        for (std::uint32_t slot = 0; slot < layout_.slotCount() && !quit_; ++slot) {
            const std::uint64_t start = at;
            for (std::vector<std::uint64_t>& bytes : bytes_) {
                const std::uint64_t own = bytes[slot];
                bytes[slot] = at;
                at += own;
            }
            if (at > start) quit_ = !placeGroup(groups, slot, start, at - start);
        }
    }
}

void RoundWriter::groupShare(std::size_t index) {
    std::vector<std::uint64_t>& next = bytes_[index];  // by slot: where this share's next line goes
    const auto* positions = reinterpret_cast<unsigned char*>(positions_[index].data());
    char* grouped = groups_[round_ % kGroups].bytes.data();
    forEachLine(index, [&](std::string_view line, bool restOfLongLine) {
        const std::uint32_t slot = restOfLongLine ? longSlot_ : layout_.slotFor(takePosition(positions));
        char* to = grouped + next[slot];
        if (!line.empty()) std::memcpy(to, line.data(), line.size());
        std::memcpy(to + line.size(), lineEnd_.data(), lineEnd_.size());
        next[slot] += line.size() + lineEnd_.size();
        return true;
    });
}

void RoundWriter::afterGrouping() {
    {
        const std::lock_guard lock(mutex_);
        groups_[round_ % kGroups].full = true;
        changed_.notify_all();
    }
    ++round_;
    if (!pieceRound_) inLongLine_ = false;
    for (std::vector<std::uint64_t>& bytes : bytes_) std::fill(bytes.begin(), bytes.end(), 0);
    // An unfinished line moves to the front, and the next round reads on behind it.
    std::memmove(buffer_.data(), buffer_.data() + linesEnd_, filled_ - linesEnd_);
    carried_ = filled_ - linesEnd_;
    bufferOffset_ += linesEnd_;
    if (!parallel_.carryOn(0, bufferOffset_ + carried_ - range_.begin) || atEnd_) quit_ = true;
}

void RoundWriter::fail(bool writing, std::error_code error) {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = Failure{writing, error};
    failed_ = true;
    changed_.notify_all();
}

}  // namespace sorting
