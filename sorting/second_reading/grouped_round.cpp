#include "second_reading/grouped_round.h"

#include "sort_error.h"

#include <algorithm>
#include <cstring>

namespace sorting {

namespace {
constexpr std::size_t kNotFound = std::string_view::npos;

// Tab positions as seven bits a byte, low first: never more bytes than the line they belong to.
unsigned char* appendPosition(unsigned char* out, std::uint64_t position) {
    do {
        *out = static_cast<unsigned char>(position & 0x7F);
        position >>= 7;
        if (position != 0) *out |= 0x80;
        ++out;
    } while (position != 0);
    return out;
}

std::uint64_t takePosition(const unsigned char*& in) {
    std::uint64_t position = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        position |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return position;
    }
}

// Calls `visit(line, restOfLongLine)` for every line of the round, in order; false from it stops.
template <class Visit>
void forEachLine(const Round& round, const char* data, const TextEncoding& encoding, Visit visit) {
    const std::size_t unit = encoding.unitSize();
    for (std::size_t at = 0; at < round.linesEnd;) {
        const std::string_view rest(data + at, round.linesEnd - at);
        const std::size_t cr = findControl(rest, '\r', encoding);
        const std::size_t length = cr == kNotFound ? rest.size() : cr;
        if (!visit(rest.substr(0, length), at == 0 && round.restOfLongLine)) return;
        at += length;
        if (cr == kNotFound) break;
        at += unit;
        if (startsWithControl(std::string_view(data + at, round.linesEnd - at), '\n', encoding)) at += unit;
    }
}
}  // namespace

std::uint64_t& SlotTally::operator[](std::uint32_t slot) {
    if (2 * (entries_.size() + 1) > table_.size()) grow();
    for (std::size_t at = home(slot);; at = (at + 1) & (table_.size() - 1)) {
        if (table_[at] == kEmpty) {
            table_[at] = static_cast<std::uint32_t>(entries_.size());
            entries_.push_back({slot, 0, 0});
            return entries_.back().size;
        }
        if (entries_[table_[at]].slot == slot) return entries_[table_[at]].size;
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
    for (const GroupedRound::Group& entry : entries_) {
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
    // Count each slot's bytes, noting every line's tab position for the copy.
    SlotTally& tally = scratch.tally;
    tally.clear();
    auto* positions = reinterpret_cast<unsigned char*>(scratch.positions.data());
    bool known = true;
    forEachLine(round, data, encoding, [&](std::string_view line, bool restOfLongLine) {
        std::uint32_t slot = round.longSlot;
        if (!restOfLongLine) {
            const std::uint64_t position = tabPosition(line, encoding);
            slot = layout.slotFor(position);
            if (slot == OutputLayout::kNoSlot) return known = false;  // a tab position the first reading did not find
            positions = appendPosition(positions, position);
        }
        tally[slot] += line.size() + lineEnd.size();
        return true;
    });
    if (!known) return SortError::inputChanged;
    // Lay the groups out in slot order; the tally then tells where each slot's next line goes.
    std::vector<GroupedRound::Group>& entries = tally.entries();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    std::uint64_t at = 0;
    for (const GroupedRound::Group& entry : entries) {
        out.groups.push_back({entry.slot, at, entry.size});
        at += entry.size;
    }
    tally.clear();  // the sort moved the entries: index them afresh, by their place in the output
    for (const GroupedRound::Group& group : out.groups) tally[group.slot] = group.from;
    const auto* taken = reinterpret_cast<const unsigned char*>(scratch.positions.data());
    char* grouped = out.bytes.data();
    forEachLine(round, data, encoding, [&](std::string_view line, bool restOfLongLine) {
        const std::uint32_t slot = restOfLongLine ? round.longSlot : layout.slotFor(takePosition(taken));
        std::uint64_t& next = tally[slot];
        char* to = grouped + next;
        if (!line.empty()) std::memcpy(to, line.data(), line.size());
        std::memcpy(to + line.size(), lineEnd.data(), lineEnd.size());
        next += line.size() + lineEnd.size();
        return true;
    });
    return {};
}

}  // namespace sorting
