#pragma once
// Writes grouped rounds into the output's regions, one write per region for several rounds at
// once. The system takes writes that are large, and begin and end on boundaries of large pieces
// of the file, at much less cost, and hands their pages to the disk at less cost too: so the bytes
// after a region's last whole chunk wait, kept back, to go in front of the region's next ones.

#include "files.h"
#include "second_reading/output_layout.h"
#include "platform/page_buffer.h"
#include "second_reading/grouped_round.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorting {

// Owns the layout's cursors and the kept-back bytes. Invariant: a region's kept bytes begin on a
// chunk boundary, are fewer than a chunk, and lie right before its cursor; only its first write
// begins within a chunk, and only its last ends within one.
class RegionWriter {
public:
    // The most rounds written at once.
    static constexpr std::size_t kMostRounds = 4;
    // `settled(from, to)` hears of whole pages that are written for good, for the disk to take.
    RegionWriter(OutputFile& output, OutputLayout& layout, std::size_t keptBackBytes,
                 std::function<void(std::uint64_t, std::uint64_t)> settled);

    // Writes rounds that follow each other in file order. Fails with SortError::inputChanged
    // when a region gets more bytes than the first reading found for it.
    std::error_code write(GroupedRound* const* rounds, std::size_t count);

private:
    // With the bytes kept back as they are to be used.
    RegionWriter(OutputFile& output, OutputLayout& layout, std::function<void(std::uint64_t, std::uint64_t)> settled,
                 std::size_t keptBackBytes);
    std::error_code writeRegion(std::uint32_t slot, std::uint64_t offset, const std::string_view* pieces,
                                std::size_t count);
    // The region's space for bytes kept back, taking a free one if it may have one; kNoSpace if not.
    std::uint32_t spaceFor(std::uint32_t slot, bool last);
    // Tells of the whole pages of the region written for good, now that it is written up to `through`.
    void settle(std::uint32_t slot, std::uint64_t start, std::uint64_t through);
    // Keeps the new bytes from `from` on (of the pieces together) behind the `kept` bytes waiting in `keep`.
    static void keepBack(char* keep, std::uint32_t& kept, const std::string_view* pieces, std::size_t count,
                         std::uint64_t from);

    static constexpr std::uint32_t kNoSpace = UINT32_MAX;
    OutputFile& output_;
    OutputLayout& layout_;
    std::function<void(std::uint64_t, std::uint64_t)> settled_;
    const std::size_t chunk_;                 // a power of two, a page at least
    PageBuffer keptBack_;                    // spaces of chunk_ bytes
    std::vector<std::uint32_t> freeSpaces_;
    std::uint64_t spaceBelow_ = 0;           // only regions smaller than this take a space
    std::vector<std::uint32_t> keptSpace_;   // by slot: its space in keptBack_, or kNoSpace
    std::vector<std::uint32_t> keptBytes_;   // by slot: what waits in its space
};

}  // namespace sorting
