/*
 * Merges two tallies position by position; a position missing from this map starts at zero.
 */
#include "tab_position_counts.h"

namespace sorting {

void TabPositionCounts::add(const TabPositionCounts& other) {
    for (std::uint64_t k = 0; k < kDirect; ++k) direct_[k] += other.direct_[k];
    for (const auto& [position, bytes] : other.beyond_) beyond_[position] += bytes;
}

}  // namespace sorting
