#pragma once
// How many bytes of output the lines of every tab position take, in the whole file or in one part
// of it. Short source parts are the rule: a plain table for them; the rare high positions (4,096 and more) in a small
// hash table of their own, 16 bytes for each position and a quarter free at least. Both tables
// come straight from the system, so what a part's thread let go never stays in that thread's heap.

#include "platform/page_buffer.h"

#include <cstddef>
#include <cstdint>

namespace sorting {

// Owns its counts. Invariant: the hash table is a quarter empty at least, and holds each position
// once; a growth that finds no room changes nothing.
class TabPositionCounts {
public:
    // `bytesAtMost`: for tests, the most its tables may take at once; a table past it is refused
    // with std::bad_alloc, as by a system without room for it.
    explicit TabPositionCounts(std::size_t bytesAtMost = SIZE_MAX) : bytesAtMost_(bytesAtMost) {
        direct_ = takePages(kDirect * sizeof(std::uint64_t));
    }

    void count(std::uint64_t tabPosition, std::uint64_t bytes) {
        if (tabPosition < kDirect) {
            direct()[tabPosition] += bytes;
        } else {
            countHigh(tabPosition, bytes);
        }
    }
    void add(const TabPositionCounts& other);
    // The positions with lines, and those of them not below kDirect.
    std::size_t positionCount() const;
    std::size_t highPositionCount() const { return highCount_; }
    // Adds the counts of the high positions to `into`, and lets this table of them go.
    void passHighOn(TabPositionCounts& into);

    // Calls `visit(tabPosition, bytes)` for every position with lines, highest first and 0 last,
    // and empties the counts as it goes, so that what is built from them need not sit beside them.
    template <class Visit>
    void takeHighestFirst(Visit visit) {
        const std::size_t highCount = sortHighPositions();
        for (const Entry* entry = high(); entry != high() + highCount; ++entry) visit(entry->position, entry->bytes);
        dropHigh();
        for (std::uint64_t k = kDirect; k-- > 0;) {
            if (direct()[k] != 0) visit(k, direct()[k]);
        }
        direct_ = PageBuffer(0);
    }

    static constexpr std::uint64_t kDirect = 4096;

private:
    struct Entry {
        std::uint64_t position;  // 0: an empty place
        std::uint64_t bytes;
    };
    PageBuffer takePages(std::size_t size) const;
    void countHigh(std::uint64_t tabPosition, std::uint64_t bytes);
    // Moves the high positions to a table twice the size; throws std::bad_alloc, changing nothing,
    // where there is no room for it.
    void growHigh();
    // Adds to the entry of `tabPosition` in `table` of `capacity` places (a power of two, one free
    // at least); true when the position is new there.
    static bool addTo(Entry* table, std::size_t capacity, std::uint64_t tabPosition, std::uint64_t bytes);
    void addHighTo(TabPositionCounts& into) const;
    // Lets the table of the high positions go, its pages back to the system.
    void dropHigh();
    // Moves the high positions to the table's front, highest first; returns how many there are.
    std::size_t sortHighPositions();
    std::uint64_t* direct() const { return reinterpret_cast<std::uint64_t*>(direct_.data()); }
    Entry* high() const { return reinterpret_cast<Entry*>(high_.data()); }

    std::size_t bytesAtMost_;
    PageBuffer direct_{0};  // by tab position below kDirect: fresh pages are zero, no counts
    PageBuffer high_{0};  // open addressing of highCapacity_ entries, a power of two, or none
    std::size_t highCapacity_ = 0;
    std::size_t highCount_ = 0;
};

}  // namespace sorting
