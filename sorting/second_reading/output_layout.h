#pragma once
// Where the lines of each tab position go in the output. From the first reading's counts each
// position gets one contiguous region of the output, highest position first and 0 last, so one
// more reading of the input can put every line straight into its place.

#include "findings/tab_position_counts.h"

#include <cstdint>
#include <vector>

namespace sorting {

// Owns the regions. Invariant: they follow each other without a gap, in slot order, and a
// region's cursor never passes its end.
class OutputLayout {
public:
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    struct Region {
        std::uint64_t cursor = 0;  // where the next line of this position goes
        std::uint64_t end = 0;     // one past the region of this position
    };

    // The regions of the whole file's `counts`, after `start` (the byte-order mark). Takes the
    // counts, which are empty afterwards.
    OutputLayout(TabPositionCounts& counts, std::uint64_t start);

    std::uint32_t slotFor(std::uint64_t tabPosition) const;
    Region& region(std::uint32_t slot) { return regions_[slot]; }
    // Where the region of a slot begins.
    std::uint64_t regionStart(std::uint32_t slot) const { return slot == 0 ? start_ : regions_[slot - 1].end; }
    std::size_t regionCount() const { return regions_.size(); }
    // Where the last region ends: the size of the whole output.
    std::uint64_t end() const { return regions_.empty() ? start_ : regions_.back().end; }
    // True when every region has been filled exactly.
    bool complete() const;

private:
    std::uint64_t start_;
    std::vector<Region> regions_;
    std::vector<std::uint32_t> direct_;  // by tab position below TabPositionCounts::kDirect
    // The high positions, highest first: they come first in the output, so each one's slot is its index.
    std::vector<std::uint64_t> high_;
};

}  // namespace sorting
