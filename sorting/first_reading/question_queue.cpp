#include "first_reading/question_queue.h"

#include <cassert>

namespace sorting {

bool QuestionQueue::ask(std::size_t part, const NoTabLine& line, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop, [&] { return parts_[part].questions.size() < kWaiting; })) return false;
    parts_[part].questions.push_back(line);
    changed_.notify_all();
    return true;
}

void QuestionQueue::finish(std::size_t part) {
    const std::lock_guard lock(mutex_);
    parts_[part].finished = true;
    changed_.notify_all();
}

QuestionQueue::Next QuestionQueue::next(std::stop_token stop, std::chrono::steady_clock::time_point until,
                                        NoTabLine& question) {
    assert(current_ < parts_.size());
    std::unique_lock lock(mutex_);
    Part& part = parts_[current_];
    const bool ready = changed_.wait_until(lock, stop, until, [&] { return !part.questions.empty() || part.finished; });
    if (stop.stop_requested()) return Next::Stopped;
    if (!ready) return Next::TimeToReport;
    if (!part.questions.empty()) {
        question = part.questions.front();
        part.questions.pop_front();
        changed_.notify_all();
        return Next::Question;
    }
    ++current_;
    return Next::PartFinished;
}

}  // namespace sorting
