#include "second_reading/disk_pump.h"

#include <algorithm>
#include <new>

namespace sorting {

void DiskPump::settled(std::uint64_t from, std::uint64_t to) {
    const std::lock_guard lock(mutex_);
    if (finished_) return;
    if (!ranges_.empty() && ranges_.back().second == from) {
        ranges_.back().second = to;  // regions written one after the other make one range
    } else {
        try {
            ranges_.emplace_back(from, to);
        } catch (const std::bad_alloc&) {  // handing pages on early only saves time: the flush takes them
            return;
        }
    }
    pending_ += to - from;
    // The ranges wait in memory: no more than a fixed number of them, however many regions there are.
    if (pending_ < every_ && ranges_.size() < kMostRanges) return;
    if (inline_) {
        handOn(ranges_);
        pending_ = 0;
    } else {
        changed_.notify_all();
    }
}

void DiskPump::handOnInline() {
    const std::lock_guard lock(mutex_);
    inline_ = true;
}

void DiskPump::finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void DiskPump::run() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_.requested() || pending_ >= every_ || ranges_.size() >= kMostRanges || finished_; });
            if (stop_.requested() || finished_) return;
            taken.swap(ranges_);
            ranges_.clear();
            pending_ = 0;
        }
        handOn(taken);
    }
}

void DiskPump::handOn(std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 0; i < ranges.size();) {
        auto [from, to] = ranges[i];
        for (++i; i < ranges.size() && ranges[i].first <= to; ++i) to = std::max(to, ranges[i].second);
        output_.startWritingOut(from, to - from);
    }
    ranges.clear();
}

}  // namespace sorting
