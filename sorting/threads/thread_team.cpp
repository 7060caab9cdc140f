#include "threads/thread_team.h"

#include <new>
#include <system_error>

namespace sorting {

ThreadTeam::~ThreadTeam() {
    bool running = false;
    for (const std::thread& thread : threads_) running = running || thread.joinable();
    if (running) stop();
    join();
}

bool ThreadTeam::start(std::function<void()> work) {
    if (refusal_ && refusal_()) return false;
    try {
        threads_.reserve(threads_.size() + 1);
        // The thread's edge: nothing it throws may reach the end of the program, or leave the
        // others waiting for it.
        threads_.emplace_back([this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                keep(std::current_exception());
            }
        });
    } catch (const std::system_error&) {  // the system has no thread to give
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ThreadTeam::join() {
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

std::exception_ptr ThreadTeam::thrown() const {
    const std::lock_guard lock(thrownMutex_);
    return thrown_;
}

void ThreadTeam::keep(std::exception_ptr thrown) noexcept {
    {
        const std::lock_guard lock(thrownMutex_);
        if (!thrown_) thrown_ = std::move(thrown);
    }
    stop();
}

}  // namespace sorting
