/*
 * Takes questions and results from the job threads under one mutex, for run() to pick up, and sums
 * their progress without it.
 */
#include "parts_in_parallel.h"

namespace sorting {

bool PartsInParallel::ask(std::size_t part, const NoTabLine& line) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped() || parts_[part].questions.size() < kWaitingQuestions; });
    if (stopped()) return false;
    parts_[part].questions.push_back(line);
    changed_.notify_all();
    return true;
}

void PartsInParallel::finish(std::size_t part, bool succeeded) {
    const std::lock_guard lock(mutex_);
    parts_[part].finished = true;
    // Set under the same lock as `finished`, so run() cannot see a finished part without its
    // outcome.
    parts_[part].failed = !succeeded;
    changed_.notify_all();
}

std::uint64_t PartsInParallel::bytesRead() const {
    std::uint64_t total = 0;
    // The parts read on during the sum, so it suits progress reports only.
    for (const Part& part : parts_) total += part.bytesRead.load(std::memory_order_relaxed);
    return total;
}

}  // namespace sorting
