#include "first_reading/tab_position_counts.h"

#include <algorithm>
#include <utility>

namespace sorting {

void TabPositionCounts::countBeyond(std::uint64_t tabPosition, std::uint64_t bytes) {
    if (4 * (beyondCount_ + 1) > 3 * beyondCapacity_) {
        const std::size_t oldCapacity = std::exchange(beyondCapacity_, std::max<std::size_t>(256, 2 * beyondCapacity_));
        const PageBuffer old = std::exchange(beyond_, PageBuffer(beyondCapacity_ * sizeof(Entry)));
        beyondCount_ = 0;
        const auto* entries = reinterpret_cast<const Entry*>(old.data());
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (entries[i].position != 0) countBeyond(entries[i].position, entries[i].bytes);
        }
    }
    const std::size_t mask = beyondCapacity_ - 1;
    for (std::size_t at = (tabPosition * 0x9E3779B97F4A7C15u) >> 20 & mask;; at = (at + 1) & mask) {
        Entry& entry = beyond()[at];
        if (entry.position == tabPosition) {
            entry.bytes += bytes;
            return;
        }
        if (entry.position == 0) {
            entry = {tabPosition, bytes};
            ++beyondCount_;
            return;
        }
    }
}

void TabPositionCounts::add(const TabPositionCounts& other) {
    for (std::uint64_t k = 0; k < kDirect; ++k) direct()[k] += other.direct()[k];
    other.addLongerTo(*this);
}

void TabPositionCounts::passLongerOn(TabPositionCounts& into) {
    addLongerTo(into);
    dropLonger();
}

void TabPositionCounts::addLongerTo(TabPositionCounts& into) const {
    for (std::size_t i = 0; i < beyondCapacity_; ++i) {
        const Entry& entry = beyond()[i];
        if (entry.position != 0) into.countBeyond(entry.position, entry.bytes);
    }
}

void TabPositionCounts::dropLonger() {
    beyond_ = PageBuffer(0);
    beyondCapacity_ = 0;
    beyondCount_ = 0;
}

std::size_t TabPositionCounts::positionCount() const {
    return beyondCount_ + static_cast<std::size_t>(std::count_if(direct(), direct() + kDirect, [](std::uint64_t bytes) { return bytes != 0; }));
}

std::size_t TabPositionCounts::sortBeyondHighestFirst() {
    // In place: the table's own memory holds the sorted entries, so no second copy is needed.
    Entry* const end = std::remove_if(beyond(), beyond() + beyondCapacity_, [](const Entry& entry) { return entry.position == 0; });
    std::sort(beyond(), end, [](const Entry& a, const Entry& b) { return a.position > b.position; });
    return static_cast<std::size_t>(end - beyond());
}

}  // namespace sorting
