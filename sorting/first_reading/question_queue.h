#pragma once
// Questions about lines without a TAB, found by parts read side by side, and asked on the calling
// thread in file order, as if one thread had read the file from its start to its end.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "first_reading/no_tab_line.h"
#include "threads/stop_signal.h"

namespace sorting {

// Owns every part's waiting questions. Invariant: at most kWaiting wait for each part, and a
// part's questions are handed out only once every earlier part is finished.
class QuestionQueue {
public:
    QuestionQueue(std::size_t parts, StopSignal& stop) : stop_(stop), parts_(parts) { stop.wakes(mutex_, changed_); }

    // From the thread that reads `part`: waits while the part has many questions waiting. False
    // once the reading is stopped.
    bool ask(std::size_t part, const NoTabLine& line);
    // From the thread that reads `part`: nothing more will come from it.
    void finish(std::size_t part);

    enum class Next { Question, PartFinished, TimeToReport, Stopped };
    // On the calling thread: waits until `until` at most for the next thing in file order.
    Next next(std::chrono::steady_clock::time_point until, NoTabLine& question);
    // The part whose questions come next; all parts when every one is finished.
    std::size_t current() const { return current_; }

private:
    struct Part {
        std::deque<NoTabLine> questions;
        bool finished = false;
    };
    static constexpr std::size_t kWaiting = 2048;  // 64 KiB a part

    const StopSignal& stop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Part> parts_;  // guarded by mutex_
    std::size_t current_ = 0;  // the calling thread's own
};

}  // namespace sorting
