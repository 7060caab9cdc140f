#pragma once
// How many bytes of output the lines of every tab position take, in the whole file or in one part
// of it. Short source parts are the rule: a plain table for them; the rare long ones in a small
// hash table of their own, 16 bytes for each position and a quarter free at least.

#include <cstdint>
#include <vector>

namespace sorting {

// Owns its counts. Invariant: `beyond_` is a quarter empty at least, and holds each position once.
class TabPositionCounts {
public:
    TabPositionCounts() : direct_(kDirect) {}

    void count(std::uint64_t tabPosition, std::uint64_t bytes) {
        if (tabPosition < kDirect) {
            direct_[tabPosition] += bytes;
        } else {
            countBeyond(tabPosition, bytes);
        }
    }
    void add(const TabPositionCounts& other);

    // Calls `visit(tabPosition, bytes)` for every position with lines, highest first and 0 last,
    // and empties the counts as it goes, so that what is built from them need not sit beside them.
    template <class Visit>
    void takeHighestFirst(Visit visit) {
        for (const Entry& entry : takeBeyondHighestFirst()) visit(entry.position, entry.bytes);
        for (std::uint64_t k = kDirect; k-- > 0;) {
            if (direct_[k] != 0) visit(k, direct_[k]);
        }
        direct_ = std::vector<std::uint64_t>();
    }

    static constexpr std::uint64_t kDirect = 4096;

private:
    struct Entry {
        std::uint64_t position = 0;  // 0: an empty place
        std::uint64_t bytes = 0;
    };
    void countBeyond(std::uint64_t tabPosition, std::uint64_t bytes);
    std::vector<Entry> takeBeyondHighestFirst();

    std::vector<std::uint64_t> direct_;
    std::vector<Entry> beyond_;  // open addressing; a power of two in size, or empty
    std::size_t beyondCount_ = 0;
};

}  // namespace sorting
