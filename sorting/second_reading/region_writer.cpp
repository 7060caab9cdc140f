#include "second_reading/region_writer.h"

#include "sort_error.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace sorting {

namespace {
constexpr std::uint64_t kPage = 4096;
constexpr std::size_t kLargestChunk = std::size_t{64} << 10;

// All the bytes that may be kept back while each region can have the largest chunk; half where
// the regions are more. Small chunks save less for their memory: on 4,001 regions, twice the
// memory took 7 % off the system's time, and the peak past 16 MiB.
std::size_t keptBackFor(std::size_t keptBackBytes, std::size_t regions) {
    return regions <= keptBackBytes / kLargestChunk ? keptBackBytes : keptBackBytes / 2;
}

// As many pages as the bytes kept back allow for every region, up to the largest chunk, and a power of two.
std::size_t chunkFor(std::size_t keptBackBytes, std::size_t regions) {
    const std::size_t share = keptBackBytes / std::max<std::size_t>(regions, 1);
    return std::bit_floor(std::clamp<std::size_t>(share, kPage, kLargestChunk));
}

std::uint64_t regionSize(OutputLayout& layout, std::uint32_t slot) {
    return layout.region(slot).end - layout.regionStart(slot);
}

// The size under which a region may take a space: when the spaces are fewer than the regions, they
// go to the smallest, which have the most lines for their bytes and so the most writes to merge.
std::uint64_t spaceBelowFor(OutputLayout& layout, std::size_t spaces) {
    std::size_t bySize[65] = {};  // regions by the bit width of their size
    for (std::uint32_t slot = 0; slot < layout.regionCount(); ++slot) ++bySize[std::bit_width(regionSize(layout, slot))];
    std::size_t smaller = 0;
    for (std::size_t width = 0; width < 64; ++width) {
        smaller += bySize[width];
        if (smaller >= spaces) return std::uint64_t{1} << width;  // that width's regions share the rest
    }
    return UINT64_MAX;
}
}  // namespace

RegionWriter::RegionWriter(OutputFile& output, OutputLayout& layout, std::size_t keptBackBytes,
                           std::function<void(std::uint64_t, std::uint64_t)> settled)
    : RegionWriter(output, layout, std::move(settled), keptBackFor(keptBackBytes, layout.regionCount())) {}

RegionWriter::RegionWriter(OutputFile& output, OutputLayout& layout,
                           std::function<void(std::uint64_t, std::uint64_t)> settled, std::size_t keptBackBytes)
    : output_(output),
      layout_(layout),
      settled_(std::move(settled)),
      chunk_(chunkFor(keptBackBytes, layout.regionCount())),
      keptBack_(keptBackBytes / chunk_ * chunk_),
      keptSpace_(layout.regionCount(), kNoSpace),
      keptBytes_(layout.regionCount()) {
    const auto spaces = static_cast<std::uint32_t>(std::min<std::size_t>(layout.regionCount(), keptBackBytes / chunk_));
    for (std::uint32_t space = spaces; space > 0; --space) freeSpaces_.push_back(space - 1);
    spaceBelow_ = spaceBelowFor(layout, spaces);
}

std::error_code RegionWriter::write(GroupedRound* const* rounds, std::size_t count) {
    assert(count <= kMostRounds);
    // Each round lists its groups by slot; a slot's groups of consecutive rounds follow each other in the output.
    std::size_t at[kMostRounds] = {};
    for (;;) {
        std::uint32_t slot = OutputLayout::kNoSlot;
        for (std::size_t i = 0; i < count; ++i) {
            if (at[i] < rounds[i]->groups.size()) slot = std::min(slot, rounds[i]->groups[at[i]].slot);
        }
        if (slot == OutputLayout::kNoSlot) return {};
        std::string_view pieces[kMostRounds];
        std::size_t pieceCount = 0;
        std::uint64_t size = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const GroupedRound& round = *rounds[i];
            if (at[i] == round.groups.size() || round.groups[at[i]].slot != slot) continue;
            const GroupedRound::Group& group = round.groups[at[i]++];
            pieces[pieceCount++] = std::string_view(round.bytes.data() + group.from, group.size);
            size += group.size;
        }
        OutputLayout::Region& region = layout_.region(slot);
        if (size > region.end - region.cursor) return SortError::inputChanged;  // more than the first reading found
        const std::uint64_t offset = region.cursor;
        region.cursor += size;
        if (const std::error_code error = writeRegion(slot, offset, pieces, pieceCount)) return error;
    }
}

std::error_code RegionWriter::writeRegion(std::uint32_t slot, std::uint64_t offset, const std::string_view* pieces,
                                          std::size_t count) {
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += pieces[i].size();
    std::uint32_t& kept = keptBytes_[slot];
    const std::uint64_t start = offset - kept;  // what waits goes right before the new bytes
    const std::uint64_t end = offset + size;
    const bool last = end == layout_.region(slot).end;
    const std::uint32_t space = spaceFor(slot, last);
    const std::uint64_t through = space == kNoSpace || last ? end : std::max(start, end / chunk_ * chunk_);
    char* const keep = space == kNoSpace ? nullptr : keptBack_.data() + std::size_t{space} * chunk_;
    std::uint64_t from = 0;  // of the new bytes, the first that waits
    if (through > start) {
        std::string_view gathered[kMostRounds + 1];
        std::size_t pieceCount = 0;
        if (kept > 0) gathered[pieceCount++] = std::string_view(keep, kept);
        for (std::size_t i = 0; i < count && from < through - offset; ++i) {
            gathered[pieceCount++] = pieces[i].substr(0, static_cast<std::size_t>(through - offset - from));
            from += gathered[pieceCount - 1].size();
        }
        if (const std::error_code error = output_.writeAt(start, gathered, pieceCount)) return error;
        kept = 0;
        settle(slot, start, through);
    }
    keepBack(keep, kept, pieces, count, from);
    assert(space == kNoSpace ? kept == 0 : kept < chunk_);
    if (last && space != kNoSpace) {
        freeSpaces_.push_back(space);
        keptSpace_[slot] = kNoSpace;
    }
    return {};
}

std::uint32_t RegionWriter::spaceFor(std::uint32_t slot, bool last) {
    std::uint32_t& space = keptSpace_[slot];
    // Only when the regions are very many do some find no space left; their bytes go at once.
    if (space == kNoSpace && !last && !freeSpaces_.empty() && regionSize(layout_, slot) < spaceBelow_) {
        space = freeSpaces_.back();
        freeSpaces_.pop_back();
    }
    return space;
}

void RegionWriter::settle(std::uint32_t slot, std::uint64_t start, std::uint64_t through) {
    // The whole pages of the region now written; a page it shares with the region before is left
    // for the final flush.
    const std::uint64_t regionStart = layout_.regionStart(slot);
    const std::uint64_t settledFrom = std::max(start / kPage, (regionStart + kPage - 1) / kPage) * kPage;
    const std::uint64_t settledTo = through / kPage * kPage;
    if (settledTo > settledFrom && settled_) settled_(settledFrom, settledTo);
}

void RegionWriter::keepBack(char* keep, std::uint32_t& kept, const std::string_view* pieces, std::size_t count,
                            std::uint64_t from) {
    for (std::size_t i = 0, at = 0; i < count; at += pieces[i].size(), ++i) {
        if (at + pieces[i].size() <= from) continue;
        const std::size_t skip = from > at ? static_cast<std::size_t>(from - at) : 0;
        std::memcpy(keep + kept, pieces[i].data() + skip, pieces[i].size() - skip);
        kept += static_cast<std::uint32_t>(pieces[i].size() - skip);
    }
}

}  // namespace sorting
