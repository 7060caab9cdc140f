#include "second_reading/output_layout.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace sorting {

OutputLayout::OutputLayout(TabPositionCounts& counts, std::uint64_t start)
    : start_(start), direct_(TabPositionCounts::kDirect, kNoSlot) {
    slots_.reserve(counts.positionCount());  // exactly: no slack, and no copy while the counts are still held
    beyond_.reserve(counts.longerPositionCount());
    std::uint64_t offset = start;
    counts.takeHighestFirst([&](std::uint64_t position, std::uint64_t bytes) {
        const auto slot = static_cast<std::uint32_t>(slots_.size());
        if (position < TabPositionCounts::kDirect) {
            direct_[position] = slot;
        } else {
            assert(slot == beyond_.size());  // the longer positions come first
            beyond_.push_back(position);
        }
        slots_.push_back({offset, offset + bytes});
        offset += bytes;
    });
}

std::uint32_t OutputLayout::slotFor(std::uint64_t tabPosition) const {
    if (tabPosition < TabPositionCounts::kDirect) return direct_[tabPosition];
    const auto it = std::lower_bound(beyond_.begin(), beyond_.end(), tabPosition, std::greater<>());
    return it == beyond_.end() || *it != tabPosition ? kNoSlot : static_cast<std::uint32_t>(it - beyond_.begin());
}

bool OutputLayout::complete() const {
    for (const Slot& s : slots_) {
        if (s.cursor != s.end) return false;
    }
    return true;
}

}  // namespace sorting
