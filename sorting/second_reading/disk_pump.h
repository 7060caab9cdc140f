#pragma once
// Hands written pages to the disk while the sort goes on, on a thread of its own, so that the
// final flush has little left to wait for. Only pages written for good are handed on: a page
// given to the disk and then written again would go to the disk twice.

#include "platform/file_io.h"
#include "threads/stop_signal.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace sorting {

// Owns the settled ranges not yet handed on. Invariant: each is whole pages, written for good.
class DiskPump {
public:
    DiskPump(OutputFile& output, StopSignal& stop) : output_(output), stop_(stop) { stop.wakes(mutex_, changed_); }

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

    OutputFile& output_;
    const StopSignal& stop_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
    std::uint64_t pending_ = 0;  // bytes in ranges_
    bool finished_ = false;
    bool inline_ = false;
};

}  // namespace sorting
