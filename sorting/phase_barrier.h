#pragma once
// Where the threads of a round wait for each other between its phases. A phase lasts a tenth of a
// millisecond or so, and waking a sleeping thread can take several times that on a busy machine,
// so a thread keeps looking for up to a millisecond before it goes to sleep. After its first few
// looks it lets any other thread that is ready run first: with more threads than processors, the
// one it waits for may need its processor.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace sorting {

template <class Completion>
class PhaseBarrier {
public:
    PhaseBarrier(std::size_t threads, Completion completion) : threads_(threads), completion_(completion) {}

    // The last thread to arrive runs the completion before any of them goes on.
    void arriveAndWait() {
        const unsigned phase = phase_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == threads_) {
            completion_();
            arrived_.store(0, std::memory_order_relaxed);
            {
                const std::lock_guard lock(mutex_);
                phase_.store(phase + 1, std::memory_order_release);
            }
            next_.notify_all();
            return;
        }
        const auto until = std::chrono::steady_clock::now() + kLookFor;
        for (unsigned looks = 0; phase_.load(std::memory_order_acquire) == phase; ++looks) {
            if (looks >= kLooksBeforeYielding) std::this_thread::yield();
            if (looks % 256 == 0 && std::chrono::steady_clock::now() > until) {
                std::unique_lock lock(mutex_);
                next_.wait(lock, [&] { return phase_.load(std::memory_order_acquire) != phase; });
                return;
            }
        }
    }

private:
    static constexpr std::chrono::microseconds kLookFor{1000};
    static constexpr unsigned kLooksBeforeYielding = 64;
    const std::size_t threads_;
    Completion completion_;
    std::atomic<std::size_t> arrived_{0};
    std::atomic<unsigned> phase_{0};
    std::mutex mutex_;
    std::condition_variable next_;
};

}  // namespace sorting
