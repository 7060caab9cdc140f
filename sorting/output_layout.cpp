#include "output_layout.h"

namespace sorting {

OutputLayout::OutputLayout() : direct_(kDirect) {}

void OutputLayout::count(std::uint64_t tabPosition, std::uint64_t bytes) {
    Entry& entry = tabPosition < kDirect ? direct_[tabPosition] : beyond_[tabPosition];
    entry.bytes += bytes;
}

void OutputLayout::layOut(std::uint64_t start) {
    std::uint64_t offset = start;
    auto place = [&](Entry& entry) {
        if (entry.bytes == 0) return;
        entry.slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({offset, offset + entry.bytes});
        offset += entry.bytes;
    };
    for (auto it = beyond_.rbegin(); it != beyond_.rend(); ++it) place(it->second);
    for (std::uint64_t k = kDirect; k-- > 0;) place(direct_[k]);
}

std::uint32_t OutputLayout::slotFor(std::uint64_t tabPosition) const {
    if (tabPosition < kDirect) return direct_[tabPosition].slot;
    const auto it = beyond_.find(tabPosition);
    return it == beyond_.end() ? kNoSlot : it->second.slot;
}

bool OutputLayout::complete() const {
    for (const Slot& s : slots_) {
        if (s.cursor != s.end) return false;
    }
    return true;
}

}  // namespace sorting
