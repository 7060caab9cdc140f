#include "scatter_writer.h"

#include "sort_error.h"

#include <cstring>

namespace sorting {

ScatterWriter::ScatterWriter(OutputFile& file, OutputLayout& layout, std::size_t bufferSize)
    : file_(file),
      layout_(layout),
      staged_(bufferSize),
      ordered_(bufferSize),
      maxPieces_(bufferSize / 32 + 1),
      batchBytes_(layout.slotCount()),
      batchOffset_(layout.slotCount()) {
    pieces_.reserve(maxPieces_);
}

std::error_code ScatterWriter::append(std::uint32_t slot, std::string_view bytes) {
    OutputLayout::Slot& region = layout_.slot(slot);
    if (bytes.size() > region.end - region.cursor) return make_error_code(SortError::inputChanged);
    if (bytes.empty()) return {};
    if (bytes.size() > staged_.size() - stagedBytes_ || pieces_.size() == maxPieces_) {
        if (const std::error_code error = flush()) return error;
    }
    if (bytes.size() > staged_.size()) {  // a piece larger than the buffer goes out directly
        const std::uint64_t at = region.cursor;
        region.cursor += bytes.size();
        return file_.writeAt(at, bytes.data(), bytes.size());
    }
    if (batchBytes_[slot] == 0) {
        touched_.push_back(slot);
        batchOffset_[slot] = region.cursor;
    }
    batchBytes_[slot] += bytes.size();
    region.cursor += bytes.size();
    std::memcpy(staged_.data() + stagedBytes_, bytes.data(), bytes.size());
    stagedBytes_ += bytes.size();
    if (!pieces_.empty() && pieces_.back().first == slot) {
        pieces_.back().second += static_cast<std::uint32_t>(bytes.size());
    } else {
        pieces_.emplace_back(slot, static_cast<std::uint32_t>(bytes.size()));
    }
    return {};
}

std::error_code ScatterWriter::flush() {
    const char* source = staged_.data();
    if (touched_.size() > 1) {
        // Regroup the buffer region by region, keeping each region's lines in arrival order.
        std::vector<std::uint64_t>& place = batchOffset_;
        std::uint64_t start = 0;
        std::vector<std::uint64_t> fileOffset(touched_.size());
        for (std::size_t i = 0; i < touched_.size(); ++i) {
            fileOffset[i] = place[touched_[i]];
            place[touched_[i]] = start;
            start += batchBytes_[touched_[i]];
        }
        std::size_t from = 0;
        for (const auto& [slot, length] : pieces_) {
            std::memcpy(ordered_.data() + place[slot], staged_.data() + from, length);
            place[slot] += length;
            from += length;
        }
        for (std::size_t i = 0; i < touched_.size(); ++i) place[touched_[i]] = fileOffset[i];
        source = ordered_.data();
    }
    std::error_code error;
    std::size_t from = 0;
    for (const std::uint32_t slot : touched_) {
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
