/*
 * Passes questions from the reading threads to one consumer under a single mutex. One condition
 * variable serves both sides: readers wait on it for room, the consumer for a question, a finished
 * part or a stop.
 */
#include "first_reading/question_queue.h"

#include <cassert>

namespace sorting {

bool QuestionQueue::ask(std::size_t part, const NoTabLine& line) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_.requested() || parts_[part].questions.size() < kWaiting; });
    if (stop_.requested()) return false;
    parts_[part].questions.push_back(line);
    changed_.notify_all();
    return true;
}

void QuestionQueue::finish(std::size_t part) {
    const std::lock_guard lock(mutex_);
    parts_[part].finished = true;
    changed_.notify_all();
}

QuestionQueue::Next QuestionQueue::next(std::chrono::steady_clock::time_point until, NoTabLine& question) {
    assert(current_ < parts_.size());
    std::unique_lock lock(mutex_);
    Part& part = parts_[current_];
    const bool ready = changed_.wait_until(lock, until, [&] {
        return stop_.requested() || !part.questions.empty() || part.finished;
    });
    // A stop wins over questions still queued: they are not handed out.
    if (stop_.requested()) return Next::Stopped;
    if (!ready) return Next::TimeToReport;
    if (!part.questions.empty()) {
        question = part.questions.front();
        part.questions.pop_front();
        changed_.notify_all();
        return Next::Question;
    }
    // Reached only with the queue empty, so questions queued before finish() still come out first.
    ++current_;
    return Next::PartFinished;
}

}  // namespace sorting
