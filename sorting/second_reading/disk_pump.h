#pragma once
// Hands written pages to the disk while the sort goes on, on a thread of its own, so that the
// final flush has little left to wait for. Only pages written for good are handed on: a page
// given to the disk and then written again would go to the disk twice.

#include "files.h"
#include "threads/stop_signal.h"

#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace sorting {

// Owns the settled ranges not yet handed on. Invariant: each is whole pages, written for good.
class DiskPump {
public:
    // Each hand-on is a call for every region, so the more regions, the more bytes wait for one.
    DiskPump(OutputFile& output, std::size_t regions, StopSignal& stop)
        : output_(output), every_(std::max(kEvery, kEveryRegion * regions)), stop_(stop) {
        stop.wakes(mutex_, changed_);
    }

    // From the writer: these bytes will not be written again.
    void settled(std::uint64_t from, std::uint64_t to);
    // On the pump's own thread, until stopped or finished.
    void run();
    // Where the pump has no thread: the writer hands the pages on itself, as they become due.
    void handOnInline();
    // No more ranges will come; the flush takes the rest.
    void finish();

private:
    // Hands on `ranges`, merging those that touch.
    void handOn(std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges);

    static constexpr std::uint64_t kEvery = std::uint64_t{8} << 20;
    static constexpr std::uint64_t kEveryRegion = std::uint64_t{64} << 10;
    static constexpr std::size_t kMostRanges = 16384;  // 256 KiB

    OutputFile& output_;
    const std::uint64_t every_;  // bytes settled between two hand-ons
    const StopSignal& stop_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
    std::uint64_t pending_ = 0;  // bytes in ranges_
    bool finished_ = false;
    bool inline_ = false;
};

}  // namespace sorting
