/*
 * Lays the regions end to end in one pass over the counts, numbering the slots as it goes.
 * Afterwards slotFor finds a position's slot, by table below kDirect and by binary search from
 * there up. complete() compares the cursors, which users of region() advance, with the ends.
 */
#include "second_reading/output_layout.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace sorting {

OutputLayout::OutputLayout(TabPositionCounts& counts, std::uint64_t start)
    : start_(start), direct_(TabPositionCounts::kDirect, kNoSlot) {
    regions_.reserve(counts.positionCount());  // exactly: no slack, and no copy while the counts are still held
    high_.reserve(counts.highPositionCount());
    std::uint64_t offset = start;
    counts.takeHighestFirst([&](std::uint64_t position, std::uint64_t bytes) {
        const auto slot = static_cast<std::uint32_t>(regions_.size());
        if (position < TabPositionCounts::kDirect) {
            direct_[position] = slot;
        } else {
            assert(slot == high_.size());  // the high positions come first
            high_.push_back(position);
        }
        // With `start` 3, positions of 10 and 5 bytes get 3 to 13 and 13 to 18.
        regions_.push_back({offset, offset + bytes});
        offset += bytes;
    });
}

std::uint32_t OutputLayout::slotFor(std::uint64_t tabPosition) const {
    if (tabPosition < TabPositionCounts::kDirect) return direct_[tabPosition];
    // high_ descends, hence std::greater; the search may stop at a lower position, which means
    // this one is absent.
    const auto it = std::lower_bound(high_.begin(), high_.end(), tabPosition, std::greater<>());
    return it == high_.end() || *it != tabPosition ? kNoSlot : static_cast<std::uint32_t>(it - high_.begin());
}

bool OutputLayout::complete() const {
    for (const Region& s : regions_) {
        if (s.cursor != s.end) return false;
    }
    return true;
}

}  // namespace sorting
