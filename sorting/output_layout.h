#pragma once
// Where the lines of each tab position go in the output. The scan counts the bytes of every
// tab position; from those counts each position gets one contiguous region of the output,
// highest position first and 0 last, so one more reading of the input can put every line
// straight into its place.

#include <cstdint>
#include <map>
#include <vector>

namespace sorting {

class OutputLayout {
public:
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    struct Slot {
        std::uint64_t cursor = 0;  // where the next line of this position goes
        std::uint64_t end = 0;     // one past the region of this position
    };

    OutputLayout();

    void count(std::uint64_t tabPosition, std::uint64_t bytes);
    // Turns the counts into regions that follow `start` (the byte-order mark); call once, after the last count.
    void layOut(std::uint64_t start);

    std::uint32_t slotFor(std::uint64_t tabPosition) const;
    Slot& slot(std::uint32_t index) { return slots_[index]; }
    std::size_t slotCount() const { return slots_.size(); }
    // True when every region has been filled exactly.
    bool complete() const;

private:
    struct Entry {
        std::uint64_t bytes = 0;
        std::uint32_t slot = kNoSlot;
    };
    // Short source parts are the rule: a plain table for them, a map for the rare long ones.
    static constexpr std::uint64_t kDirect = 4096;

    std::vector<Entry> direct_;
    std::map<std::uint64_t, Entry> beyond_;
    std::vector<Slot> slots_;
};

}  // namespace sorting
