/*
 * Raises a shared stop flag, then notifies the registered waiting places one after another.
 */
#include "threads/stop_signal.h"

namespace sorting {

void StopSignal::request() {
    requested_.store(true, std::memory_order_release);
    const std::lock_guard places(placesMutex_);
    for (const auto& [mutex, condition] : places_) {
        // The caller must not hold this mutex already: std::mutex is not recursive.
        const std::lock_guard lock(*mutex);
        condition->notify_all();
    }
}

void StopSignal::wakes(std::mutex& mutex, std::condition_variable& condition) {
    const std::lock_guard places(placesMutex_);
    places_.emplace_back(&mutex, &condition);
}

}  // namespace sorting
