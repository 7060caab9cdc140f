#include "findings/tab_position_counts.h"

#include <algorithm>
#include <utility>

namespace sorting {

PageBuffer TabPositionCounts::takePages(std::size_t size) const {
    if (size > bytesAtMost_ - direct_.size() - high_.size()) throw std::bad_alloc();
    return PageBuffer(size);
}

void TabPositionCounts::countHigh(std::uint64_t tabPosition, std::uint64_t bytes) {
    if (4 * (highCount_ + 1) > 3 * highCapacity_) growHigh();
    if (addTo(high(), highCapacity_, tabPosition, bytes)) ++highCount_;
}

void TabPositionCounts::growHigh() {
    // The larger table is taken before anything changes: where the system has no room for it, the
    // counts stay as they were, and the threads that add to them meanwhile find them whole.
    const std::size_t capacity = std::max<std::size_t>(256, 2 * highCapacity_);
    PageBuffer larger = takePages(capacity * sizeof(Entry));
    for (const Entry* entry = high(); entry != high() + highCapacity_; ++entry) {
        if (entry->position != 0) addTo(reinterpret_cast<Entry*>(larger.data()), capacity, entry->position, entry->bytes);
    }
    high_ = std::move(larger);  // and the smaller table goes with `larger`
    highCapacity_ = capacity;
}

bool TabPositionCounts::addTo(Entry* table, std::size_t capacity, std::uint64_t tabPosition, std::uint64_t bytes) {
    const std::size_t mask = capacity - 1;
    for (std::size_t at = (tabPosition * 0x9E3779B97F4A7C15u) >> 20 & mask;; at = (at + 1) & mask) {
        Entry& entry = table[at];
        if (entry.position == tabPosition) {
            entry.bytes += bytes;
            return false;
        }
        if (entry.position == 0) {
            entry = {tabPosition, bytes};
            return true;
        }
    }
}

void TabPositionCounts::add(const TabPositionCounts& other) {
    for (std::uint64_t k = 0; k < kDirect; ++k) direct()[k] += other.direct()[k];
    other.addHighTo(*this);
}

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

std::size_t TabPositionCounts::sortHighPositions() {
    // In place: the table's own memory holds the sorted entries, so no second copy is needed.
    Entry* const end = std::remove_if(high(), high() + highCapacity_, [](const Entry& entry) { return entry.position == 0; });
    std::sort(high(), end, [](const Entry& a, const Entry& b) { return a.position > b.position; });
    return static_cast<std::size_t>(end - high());
}

}  // namespace sorting
