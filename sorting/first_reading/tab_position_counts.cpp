#include "first_reading/tab_position_counts.h"

#include <algorithm>

namespace sorting {

void TabPositionCounts::countBeyond(std::uint64_t tabPosition, std::uint64_t bytes) {
    if (4 * (beyondCount_ + 1) > 3 * beyond_.size()) {
        std::vector<Entry> old(std::max<std::size_t>(16, 2 * beyond_.size()));
        old.swap(beyond_);
        beyondCount_ = 0;
        for (const Entry& entry : old) {
            if (entry.position != 0) countBeyond(entry.position, entry.bytes);
        }
    }
    const std::size_t mask = beyond_.size() - 1;
    for (std::size_t at = (tabPosition * 0x9E3779B97F4A7C15u) >> 20 & mask;; at = (at + 1) & mask) {
        Entry& entry = beyond_[at];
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
    for (std::uint64_t k = 0; k < kDirect; ++k) direct_[k] += other.direct_[k];
    for (const Entry& entry : other.beyond_) {
        if (entry.position != 0) countBeyond(entry.position, entry.bytes);
    }
}

std::vector<TabPositionCounts::Entry> TabPositionCounts::takeBeyondHighestFirst() {
    // In place: the table's own memory holds the sorted entries, so no second copy is needed.
    std::vector<Entry> entries = std::move(beyond_);
    beyond_ = std::vector<Entry>();
    beyondCount_ = 0;
    std::erase_if(entries, [](const Entry& entry) { return entry.position == 0; });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.position > b.position; });
    return entries;
}

}  // namespace sorting
