#pragma once
// The threads a reading starts beside the calling one, and the one stop that reaches all of them
// and every wait they can be in. The system may refuse a thread: the team then simply has
// fewer, and the reading does the work with those it has, the calling thread at the least.

#include "threads/stop_signal.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorting {

// For tests: called before every thread start; true refuses it, as a system out of threads does.
using ThreadStartRefusal = std::function<bool()>;

// Owns its threads and the first exception any of them let out. Invariant: every thread it
// started is joined before the team is gone, and none ends the program: whatever a thread's work
// throws is kept, and stops the team. The stop belongs to the reading, made before what its
// threads work on, so that it outlives them.
class ThreadTeam {
public:
    ThreadTeam(StopSignal& stop, ThreadStartRefusal refusal) : stop_(stop), refusal_(std::move(refusal)) {}
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;
    // Stops and joins whatever still runs, so that no thread outlives what it works on.
    ~ThreadTeam();

    // Runs `work` on a thread of its own; false when no thread could be had.
    bool start(std::function<void()> work);
    std::size_t size() const { return threads_.size(); }

    void stop() { stop_.request(); }
    bool stopped() const { return stop_.requested(); }
    // Waits until every thread has returned.
    void join();
    // After join(): the first exception a thread's work let out, if any did.
    std::exception_ptr thrown() const;

private:
    void keep(std::exception_ptr thrown) noexcept;

    StopSignal& stop_;
    ThreadStartRefusal refusal_;
    std::vector<std::thread> threads_;
    mutable std::mutex thrownMutex_;
    std::exception_ptr thrown_;  // guarded by thrownMutex_
};

// The processors this process may run on: its affinity, where the system has one.
unsigned allowedProcessors();

}  // namespace sorting
