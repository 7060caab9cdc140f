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

// The bytes of the terminator at `at`: CR LF, a lone CR, or none at the end of the round.
std::size_t terminatorAt(const char* data, std::size_t at, std::size_t end, const TextEncoding& encoding) {
    const std::size_t unit = encoding.unitSize();
    if (at >= end) return 0;
    return startsWithControl(std::string_view(data + at + unit, end - at - unit), '\n', encoding) ? 2 * unit : unit;
}
}  // namespace

std::size_t ReaderScratch::notesFor(std::size_t capacity) {
    auto bytesOf = [](std::uint64_t number) { return static_cast<std::size_t>(std::bit_width(number | 1) + 6) / 7; };
    // A round of distinct tab positions p1 < p2 < ... holds lines of at least p1, p2, ... bytes,
    // so it has fewer than sqrt(2 * capacity) + 2 of them.
    const auto entries = static_cast<std::uint64_t>(std::sqrt(2.0 * static_cast<double>(capacity))) + 2;
    return capacity * (bytesOf(entries) + bytesOf(capacity)) + 16;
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

std::error_code groupRound(const Round& round, const OutputLayout& layout, const TextEncoding& encoding,
                           ReaderScratch& scratch, GroupedRound& out) {
    const std::string_view lineEnd = encoding.lineEnd();
    const char* data = scratch.input.data();
    out.number = round.number;
    out.groups.clear();
    if (round.piece) {
        std::memcpy(out.bytes.data(), data, round.linesEnd);
        out.groups.push_back({round.longSlot, 0, round.linesEnd});
        return {};
    }
    // Count each slot's bytes, noting for every line its tally entry and its length, so that the
    // copy needs to look for nothing again.
    SlotTally& tally = scratch.tally;
    tally.clear();
    auto* notes = reinterpret_cast<unsigned char*>(scratch.notes.data());
    const std::size_t end = round.linesEnd;
    for (std::size_t at = 0; at < end;) {
        const std::string_view rest(data + at, end - at);
        const std::size_t cr = findControl(rest, '\r', encoding);
        const std::string_view line = rest.substr(0, cr);
        std::uint32_t slot = round.longSlot;  // the rest of a long line goes where its first piece went
        if (at != 0 || !round.restOfLongLine) {
            slot = layout.slotFor(tabPosition(line, encoding));
            if (slot == OutputLayout::kNoSlot) return SortError::inputChanged;  // a position the first reading did not find
        }
        const std::uint32_t entry = tally.entryOf(slot);
        tally.entries()[entry].bytes += line.size() + lineEnd.size();
        notes = appendNumber(appendNumber(notes, entry), line.size());
        at += line.size();
        at += terminatorAt(data, at, end, encoding);
    }
    // Lay the groups out in slot order, and tell each entry where its lines go.
    const std::vector<SlotTally::Entry>& entries = tally.entries();
    for (std::uint32_t entry = 0; entry < entries.size(); ++entry) out.groups.push_back({entry, 0, entries[entry].bytes});
    std::sort(out.groups.begin(), out.groups.end(),
              [&](const auto& a, const auto& b) { return entries[a.slot].slot < entries[b.slot].slot; });
    std::vector<std::uint64_t>& next = scratch.nextOfEntry;
    next.resize(entries.size());
    std::uint64_t offset = 0;
    for (GroupedRound::Group& group : out.groups) {
        next[group.slot] = offset;
        group = {entries[group.slot].slot, offset, group.size};
        offset += group.size;
    }
    const auto* taken = reinterpret_cast<const unsigned char*>(scratch.notes.data());
    char* grouped = out.bytes.data();
    for (std::size_t at = 0; at < end;) {
        const auto entry = static_cast<std::uint32_t>(takeNumber(taken));
        const auto length = static_cast<std::size_t>(takeNumber(taken));
        char* to = grouped + next[entry];
        if (length != 0) std::memcpy(to, data + at, length);
        std::memcpy(to + length, lineEnd.data(), lineEnd.size());
        next[entry] += length + lineEnd.size();
        at += length;
        at += terminatorAt(data, at, end, encoding);
    }
    return {};
}

}  // namespace sorting
