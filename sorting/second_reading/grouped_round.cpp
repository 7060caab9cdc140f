#include "second_reading/grouped_round.h"

#include "sort_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace sorting {

namespace {
// Numbers as seven bits a byte, low first.
unsigned char* appendNumber(unsigned char* out, std::uint64_t number) {
    do {
        *out = static_cast<unsigned char>(number & 0x7F);
        number >>= 7;
        if (number != 0) *out |= 0x80;
        ++out;
    } while (number != 0);
    return out;
}

std::uint64_t takeNumber(const unsigned char*& in) {
    std::uint64_t number = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        number |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return number;
    }
}

}  // namespace

std::size_t ReaderScratch::notesFor(std::size_t capacity) {
    auto bytesOf = [](std::uint64_t number) { return static_cast<std::size_t>(std::bit_width(number | 1) + 6) / 7; };
    // A round of distinct tab positions p1 < p2 < ... holds lines of at least p1, p2, ... bytes,
    // so it has fewer than sqrt(2 * capacity) + 2 of them.
    const auto entries = static_cast<std::uint64_t>(std::sqrt(2.0 * static_cast<double>(capacity))) + 2;
    return capacity * (bytesOf(entries) + bytesOf(std::uint64_t{capacity} << 2)) + 16;
}

std::uint32_t SlotTally::entryOf(std::uint32_t slot) {
    if (2 * (entries_.size() + 1) > table_.size()) grow();
    for (std::size_t at = home(slot);; at = (at + 1) & (table_.size() - 1)) {
        if (table_[at] == kEmpty) {
            table_[at] = static_cast<std::uint32_t>(entries_.size());
            entries_.push_back({slot, 0});
            return table_[at];
        }
        if (entries_[table_[at]].slot == slot) return table_[at];
    }
}

void SlotTally::grow() {
    table_.assign(2 * table_.size(), kEmpty);
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        std::size_t at = home(entries_[index].slot);
        while (table_[at] != kEmpty) at = (at + 1) & (table_.size() - 1);
        table_[at] = index;
    }
}

void SlotTally::clear() {
    for (const Entry& entry : entries_) {
        std::size_t at = home(entry.slot);
        while (table_[at] != kEmpty) {  // every entry sits between its home and the first empty place
            table_[at] = kEmpty;
            at = (at + 1) & (table_.size() - 1);
        }
    }
    entries_.clear();
}

namespace {
// The first walk over the round: each line's slot, counted in the tally, and noted with its
// entry, its length and its terminator's code units, so that the copy looks for nothing again.
std::error_code tallyLines(const Round& round, const OutputLayout& layout, const TextEncoding& encoding,
                           ReaderScratch& scratch) {
    const std::string_view lines(scratch.input.data(), round.linesEnd);
    const std::size_t unit = encoding.unitSize();
    const std::size_t lineEnd = encoding.lineEnd().size();
    const LineScanner scanner(encoding);
    SlotTally& tally = scratch.tally;
    tally.clear();
    auto* notes = reinterpret_cast<unsigned char*>(scratch.notes.data());
    // The round ends after a whole line's terminator, or at the end of the file.
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t found =
            scanner.scan(lines.substr(at), true, scratch.scanned.data(), scratch.scanned.size()).lines;
        for (std::size_t k = 0; k < found; ++k) {
            const ScannedLine& line = scratch.scanned[k];
            std::uint32_t slot = round.longSlot;  // the rest of a long line goes where its first piece went
            if (at != 0 || !round.restOfLongLine) {
                slot = layout.slotFor(line.tabPosition);
                if (slot == OutputLayout::kNoSlot) return SortError::inputChanged;  // a position the first reading did not find
            }
            const std::uint32_t entry = tally.entryOf(slot);
            tally.entries()[entry].bytes += line.length + lineEnd;
            notes = appendNumber(appendNumber(notes, entry), line.length << 2 | line.terminator / unit);
            at += line.length + line.terminator;
        }
    }
    return {};
}

// The groups in slot order, and where in `out.bytes` each tally entry's next line goes.
void layOutGroups(ReaderScratch& scratch, GroupedRound& out) {
    const std::vector<SlotTally::Entry>& entries = scratch.tally.entries();
    std::vector<std::uint32_t>& bySlot = scratch.entriesBySlot;
    bySlot.resize(entries.size());
    for (std::uint32_t entry = 0; entry < entries.size(); ++entry) bySlot[entry] = entry;
    std::sort(bySlot.begin(), bySlot.end(), [&](std::uint32_t a, std::uint32_t b) { return entries[a].slot < entries[b].slot; });
    scratch.nextOfEntry.resize(entries.size());
    std::uint64_t offset = 0;
    for (const std::uint32_t entry : bySlot) {
        scratch.nextOfEntry[entry] = offset;
        out.groups.push_back({entries[entry].slot, offset, entries[entry].bytes});
        offset += entries[entry].bytes;
    }
}

// The second walk, over the notes alone: each line copied to its group with the CR LF of the encoding.
void copyLines(const Round& round, const TextEncoding& encoding, ReaderScratch& scratch, GroupedRound& out) {
    const std::string_view lineEnd = encoding.lineEnd();
    const std::size_t unit = encoding.unitSize();
    const char* data = scratch.input.data();
    const auto* notes = reinterpret_cast<const unsigned char*>(scratch.notes.data());
    char* grouped = out.bytes.data();
    for (std::size_t at = 0; at < round.linesEnd;) {
        const auto entry = static_cast<std::uint32_t>(takeNumber(notes));
        const std::uint64_t note = takeNumber(notes);
        const auto length = static_cast<std::size_t>(note >> 2);
        char* to = grouped + scratch.nextOfEntry[entry];
        if (length != 0) std::memcpy(to, data + at, length);
        std::memcpy(to + length, lineEnd.data(), lineEnd.size());
        scratch.nextOfEntry[entry] += length + lineEnd.size();
        at += length + (note & 3) * unit;
    }
}
}  // namespace

std::error_code groupRound(const Round& round, const OutputLayout& layout, const TextEncoding& encoding,
                           ReaderScratch& scratch, GroupedRound& out) {
    out.number = round.number;
    out.groups.clear();
    if (round.piece) {
        std::memcpy(out.bytes.data(), scratch.input.data(), round.linesEnd);
        out.groups.push_back({round.longSlot, 0, round.linesEnd});
        return {};
    }
    if (const std::error_code error = tallyLines(round, layout, encoding, scratch)) return error;
    layOutGroups(scratch, out);
    copyLines(round, encoding, scratch, out);
    return {};
}

}  // namespace sorting
