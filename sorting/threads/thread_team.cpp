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
        threads_.emplace_back(std::move(work));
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

}  // namespace sorting
