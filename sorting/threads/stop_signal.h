#pragma once
// The one stop of a reading: a flag every thread of it looks at, and the places where its threads
// wait, each a mutex and a condition. The places are known before any thread starts; a stop sets
// the flag and wakes every place under its own mutex, so a waiter either sees the flag before it
// sleeps or is woken after. (The library's own stop tokens wake through an atomic wait that can
// miss a wake-up on some systems, mingw's among them.)

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace sorting {

// Owns the flag and the list of places. Invariant: once requested, a stop stays requested, and
// every place registered before it has been woken.
class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool requested() const { return requested_.load(std::memory_order_acquire); }
    void request();
    // A place a stop must wake; it must outlive every request.
    void wakes(std::mutex& mutex, std::condition_variable& condition);

private:
    std::atomic<bool> requested_{false};
    std::mutex placesMutex_;
    std::vector<std::pair<std::mutex*, std::condition_variable*>> places_;  // guarded by placesMutex_
};

}  // namespace sorting
