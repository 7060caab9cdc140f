/*
 * Sums bytes per tab position, those below kDirect in a plain array and the high ones in an
 * open-addressing hash table. Parts are merged by counting their entries again, since places
 * differ between tables of different capacity. Sorting the high entries comes last: it gives up
 * the hash order that counting relies on.
 */
#include "first_reading/tab_position_counts.h"

#include <algorithm>
#include <utility>

namespace sorting {

void TabPositionCounts::countHigh(std::uint64_t tabPosition, std::uint64_t bytes) {
    // Growing starts before the table passes three quarters: at capacity 256, a call that finds
    // 192 entries doubles it. The probe below needs this, because only a match or an empty place
    // ends it.
    if (4 * (highCount_ + 1) > 3 * highCapacity_) {
        const std::size_t oldCapacity = std::exchange(highCapacity_, std::max<std::size_t>(256, 2 * highCapacity_));
        // The new buffer must read as zero, as position 0 marks an empty place.
        const PageBuffer old = std::exchange(high_, PageBuffer(highCapacity_ * sizeof(Entry)));
        highCount_ = 0;
        const auto* entries = reinterpret_cast<const Entry*>(old.data());
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (entries[i].position != 0) countHigh(entries[i].position, entries[i].bytes);
        }
    }
    const std::size_t mask = highCapacity_ - 1;
    for (std::size_t at = (tabPosition * 0x9E3779B97F4A7C15u) >> 20 & mask;; at = (at + 1) & mask) {
        Entry& entry = high()[at];
        if (entry.position == tabPosition) {
            entry.bytes += bytes;
            return;
        }
        if (entry.position == 0) {
            entry = {tabPosition, bytes};
            ++highCount_;
            return;
        }
    }
}

void TabPositionCounts::add(const TabPositionCounts& other) {
    for (std::uint64_t k = 0; k < kDirect; ++k) direct()[k] += other.direct()[k];
    other.addHighTo(*this);
}

// The direct counts stay behind. `into` must be another object, or dropHigh would discard what was
// just added.
void TabPositionCounts::passHighOn(TabPositionCounts& into) {
    addHighTo(into);
    dropHigh();
}

void TabPositionCounts::addHighTo(TabPositionCounts& into) const {
    for (std::size_t i = 0; i < highCapacity_; ++i) {
        const Entry& entry = high()[i];
        if (entry.position != 0) into.countHigh(entry.position, entry.bytes);
    }
}

void TabPositionCounts::dropHigh() {
    high_ = PageBuffer(0);
    highCapacity_ = 0;
    highCount_ = 0;
}

std::size_t TabPositionCounts::positionCount() const {
    return highCount_ + static_cast<std::size_t>(std::count_if(direct(), direct() + kDirect, [](std::uint64_t bytes) { return bytes != 0; }));
}

// Afterwards the entries no longer lie on their probe paths, so nothing may be counted until
// dropHigh.
std::size_t TabPositionCounts::sortHighPositions() {
    // In place: the table's own memory holds the sorted entries, so no second copy is needed.
    Entry* const end = std::remove_if(high(), high() + highCapacity_, [](const Entry& entry) { return entry.position == 0; });
    std::sort(high(), end, [](const Entry& a, const Entry& b) { return a.position > b.position; });
    return static_cast<std::size_t>(end - high());
}

}  // namespace sorting
