#pragma once
// A round's lines grouped by tab position: one group for each tab position the round holds, in
// the order of the output's regions, each holding its lines in file order with CR LF ends. This
// is what a reader hands the writer.

#include "second_reading/output_layout.h"
#include "platform/page_buffer.h"
#include "second_reading/rounds.h"
#include "text/line_scan.h"
#include "text/text_encoding.h"

#include <cstdint>
#include <system_error>
#include <vector>

namespace sorting {

struct GroupedRound {
    struct Group {
        std::uint32_t slot;
        std::uint64_t from;  // in `bytes`
        std::uint64_t size;
    };
    std::uint64_t number = 0;   // the round's
    std::vector<Group> groups;  // by slot, ascending
    PageBuffer bytes{0};
};

// The groups of one round as a reader counts them: only for the slots the round touches, so it
// stays small however many distinct tab positions the file has. Invariant: `entries_` holds each
// touched slot once, in the order first met, and `table_` indexes it, half empty at least.
class SlotTally {
public:
    struct Entry {
        std::uint32_t slot;
        std::uint64_t bytes;
    };
    SlotTally() { table_.assign(64, kEmpty); }
    // The entry of `slot`, added with no bytes the first time.
    std::uint32_t entryOf(std::uint32_t slot);
    std::vector<Entry>& entries() { return entries_; }
    void clear();

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    std::size_t home(std::uint32_t slot) const { return (slot * std::size_t{0x9E3779B1}) & (table_.size() - 1); }
    void grow();

    std::vector<std::uint32_t> table_;  // indexes into entries_, or kEmpty
    std::vector<Entry> entries_;
};

// What one reader keeps between rounds: the round's input, the lines a scan of it found, what it
// noted of each line, its tally.
struct ReaderScratch {
    explicit ReaderScratch(std::size_t capacity) : input(capacity), scanned(512), notes(notesFor(capacity)) {}
    // The most a round's notes can take: a line takes a byte at least, and its note two numbers
    // (its entry, and its length with its terminator's code units in the two lowest bits).
    static std::size_t notesFor(std::size_t capacity);
    PageBuffer input;
    std::vector<ScannedLine> scanned;
    PageBuffer notes;
    SlotTally tally;
    std::vector<std::uint32_t> entriesBySlot;  // the tally's entries in slot order
    std::vector<std::uint64_t> nextOfEntry;    // by tally entry: where its next line goes
};

// Groups the lines of `round`, read into `scratch.input`, into `out`; fails with
// SortError::inputChanged at a tab position the first reading did not find.
std::error_code groupRound(const Round& round, const OutputLayout& layout, const TextEncoding& encoding,
                           ReaderScratch& scratch, GroupedRound& out);

}  // namespace sorting
