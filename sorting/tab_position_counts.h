#pragma once
// How many bytes of output the lines of every tab position take, in the whole file or in one part
// of it. Short source parts are the rule: a plain table for them, a map for the rare long ones.

#include <cstdint>
#include <map>
#include <vector>

namespace sorting {

class TabPositionCounts {
public:
    TabPositionCounts() : direct_(kDirect) {}

    void count(std::uint64_t tabPosition, std::uint64_t bytes) {
        (tabPosition < kDirect ? direct_[tabPosition] : beyond_[tabPosition]) += bytes;
    }
    void add(const TabPositionCounts& other);

    // Calls `visit(tabPosition, bytes)` for every position with lines, highest first and 0 last.
    template <class Visit>
    void forEachHighestFirst(Visit visit) const {
        for (auto it = beyond_.rbegin(); it != beyond_.rend(); ++it) visit(it->first, it->second);
        for (std::uint64_t k = kDirect; k-- > 0;) {
            if (direct_[k] != 0) visit(k, direct_[k]);
        }
    }

    static constexpr std::uint64_t kDirect = 4096;

private:
    std::vector<std::uint64_t> direct_;
    std::map<std::uint64_t, std::uint64_t> beyond_;
};

}  // namespace sorting
