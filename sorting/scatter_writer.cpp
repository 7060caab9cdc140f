/*
 * Gives each line its final file offset as it arrives, by advancing its region's cursor in the
 * shared layout, and delays only the write. append() stages the bytes and notes their slot and
 * length; flush() uses those notes to bring each region's bytes together and write them. A full
 * buffer flushes itself, but the last batch reaches the file only through a final flush().
 */
#include "scatter_writer.h"

#include "sort_error.h"

#include <cstring>

namespace sorting {

ScatterWriter::ScatterWriter(OutputFile& file, OutputLayout& layout, std::size_t bufferSize, std::string_view lineEnd)
    : file_(file),
      layout_(layout),
      lineEnd_(lineEnd),
      staged_(bufferSize),
      ordered_(bufferSize),
      maxPieces_(bufferSize / 32 + 1),
      batchBytes_(layout.slotCount()),
      batchOffset_(layout.slotCount()),
      orderedAt_(layout.slotCount()) {
    // The cap bounds the notes when lines are very short; the + 1 allows one piece even with a
    // buffer under 32 bytes.
    pieces_.reserve(maxPieces_);
}

std::error_code ScatterWriter::append(std::uint32_t slot, std::string_view bytes, bool endsLine) {
    const std::size_t size = bytes.size() + (endsLine ? lineEnd_.size() : 0);
    OutputLayout::Slot& region = layout_.slot(slot);
    if (size > region.end - region.cursor) return make_error_code(SortError::inputChanged);
    if (size == 0) return {};
    if (size > staged_.size() - stagedBytes_ || pieces_.size() == maxPieces_) {
        if (const std::error_code error = flush()) return error;
    }
    // The flush above has run by now, as such a size exceeds any free space.
    if (size > staged_.size()) {  // longer than the buffer: straight to the file
        const std::uint64_t at = region.cursor;
        region.cursor += size;
        if (const std::error_code error = file_.writeAt(at, bytes.data(), bytes.size())) return error;
        return endsLine ? file_.writeAt(at + bytes.size(), lineEnd_.data(), lineEnd_.size()) : std::error_code{};
    }
    // Zero marks a slot as new to this batch, which holds because empty appends returned earlier.
    if (batchBytes_[slot] == 0) {
        touched_.push_back(slot);
        batchOffset_[slot] = region.cursor;
    }
    batchBytes_[slot] += size;
    region.cursor += size;
    char* to = staged_.data() + stagedBytes_;
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    if (endsLine) std::memcpy(to + bytes.size(), lineEnd_.data(), lineEnd_.size());
    stagedBytes_ += size;
    if (!pieces_.empty() && pieces_.back().first == slot) {
        pieces_.back().second += static_cast<std::uint32_t>(size);
    } else {
        pieces_.emplace_back(slot, static_cast<std::uint32_t>(size));
    }
    return {};
}

std::error_code ScatterWriter::flush() {
    const char* source = staged_.data();
    if (touched_.size() > 1) {
        // Regroup the buffer region by region, keeping each region's lines in arrival order.
        std::uint64_t start = 0;
        // With pieces A 10, B 5, A 7, A starts at 0 and B at 17; the second A piece then lands at
        // 10.
        for (const std::uint32_t slot : touched_) {
            orderedAt_[slot] = start;
            start += batchBytes_[slot];
        }
        std::size_t from = 0;
        for (const auto& [slot, length] : pieces_) {
            std::memcpy(ordered_.data() + orderedAt_[slot], staged_.data() + from, length);
            orderedAt_[slot] += length;
            from += length;
        }
        source = ordered_.data();
    }
    std::error_code error;
    std::size_t from = 0;
    for (const std::uint32_t slot : touched_) {
        // After an error the loop still clears the remaining counts, but those bytes are dropped
        // and their cursors stay advanced, so flushing again cannot recover them.
        if (!error) error = file_.writeAt(batchOffset_[slot], source + from, batchBytes_[slot]);
        from += batchBytes_[slot];
        batchBytes_[slot] = 0;
    }
    touched_.clear();
    pieces_.clear();
    stagedBytes_ = 0;
    return error;
}

}  // namespace sorting
