/*
 * Gives each counted tab position its own stretch of the output and tells which stretch a position
 * has.
 */
#include "output_layout.h"

namespace sorting {

OutputLayout::OutputLayout(const TabPositionCounts& counts, std::uint64_t start)
    : direct_(TabPositionCounts::kDirect, kNoSlot) {
    std::uint64_t offset = start;
    // The regions touch: with start 3, 10 bytes for position 8 and 5 for position 0, they are 3 to
    // 13 and 13 to 18, ends excluded.
    counts.forEachHighestFirst([&](std::uint64_t position, std::uint64_t bytes) {
        (position < TabPositionCounts::kDirect ? direct_[position] : beyond_[position]) =
            static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({offset, offset, offset + bytes});
        offset += bytes;
    });
}

std::uint32_t OutputLayout::slotFor(std::uint64_t tabPosition) const {
    if (tabPosition < TabPositionCounts::kDirect) return direct_[tabPosition];
    const auto it = beyond_.find(tabPosition);
    return it == beyond_.end() ? kNoSlot : it->second;
}

bool OutputLayout::complete() const {
    for (const Slot& s : slots_) {
        if (s.cursor != s.end) return false;
    }
    return true;
}

}  // namespace sorting
