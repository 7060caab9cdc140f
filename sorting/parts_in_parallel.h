#pragma once
// Reads the parts of a file side by side, a thread each, while the calling thread (the window's,
// the only one that talks to the user) reports how far they have come and asks their questions
// in file order, as if the file were read from its start to its end.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorting {

// A line without a TAB, as far as its question needs it: the bytes are read back when it is asked.
struct NoTabLine {
    std::uint64_t offset = 0;           // where it starts in the file
    std::uint64_t length = 0;           // its bytes
    std::uint64_t characters = 0;
    std::uint64_t endExcerptStart = 0;  // from its start: a character boundary near its end
};

class PartsInParallel {
public:
    explicit PartsInParallel(std::size_t parts) : parts_(parts) {}

    // For the job of part `part`, on its own thread: how far it has read. False once the sort stopped.
    bool carryOn(std::size_t part, std::uint64_t bytesRead) {
        parts_[part].bytesRead.store(bytesRead, std::memory_order_relaxed);
        return !stopped();
    }
    // Queues a question, waiting while the part already has several waiting. False once the sort stopped.
    bool ask(std::size_t part, const NoTabLine& line);
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // Runs `job(part)` for every part, each on a thread of its own, and waits for them all. False
    // from a job means that its part failed. Meanwhile `answer(line)` is called for every question
    // in file order and `report(bytesRead)` every `every`, with the bytes the parts have read;
    // false from either stops the sort. Returns the first part in file order that failed, unless
    // the sort stopped before it.
    template <class Job, class Answer, class Report>
    std::optional<std::size_t> run(Job job, Answer answer, Report report, std::chrono::milliseconds every);

private:
    struct Part {
        std::atomic<std::uint64_t> bytesRead{0};
        std::deque<NoTabLine> questions;  // guarded by mutex_, like the two below
        bool finished = false;
        bool failed = false;
    };
    static constexpr std::size_t kWaitingQuestions = 2048;  // 64 KiB a part

    void finish(std::size_t part, bool succeeded);
    // With mutex_ held, so that a job waiting in ask() hears of it.
    void stop() {
        stopped_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }
    std::uint64_t bytesRead() const;

    std::vector<Part> parts_;
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

template <class Job, class Answer, class Report>
std::optional<std::size_t> PartsInParallel::run(Job job, Answer answer, Report report, std::chrono::milliseconds every) {
    std::optional<std::size_t> failed;
    std::vector<std::jthread> threads;
    std::size_t current = 0;  // the part whose questions come next
    auto next = std::chrono::steady_clock::now() + every;
    std::unique_lock lock(mutex_, std::defer_lock);
    try {
        threads.reserve(parts_.size());
        for (std::size_t part = 0; part < parts_.size(); ++part) {
            threads.emplace_back([this, &job, part] { finish(part, job(part)); });
        }
        lock.lock();
        while (current < parts_.size() && !stopped()) {
            Part& part = parts_[current];
            if (!part.questions.empty()) {
                const NoTabLine line = part.questions.front();
                part.questions.pop_front();
                changed_.notify_all();
                lock.unlock();
                const bool goOn = answer(line);
                lock.lock();
                if (!goOn) stop();
            } else if (part.finished) {
                if (part.failed) {
                    failed = current;
                    stop();
                }
                ++current;
            } else if (changed_.wait_until(lock, next) == std::cv_status::timeout) {
                // Even with nothing new (a read that takes long), so that the window stays alive.
                next = std::chrono::steady_clock::now() + every;
                lock.unlock();
                const bool goOn = report(bytesRead());
                lock.lock();
                if (!goOn) stop();
            }
        }
    } catch (...) {  // no thread to be had, or from the caller's answer or report: the jobs stop first
        if (!lock.owns_lock()) lock.lock();
        stop();
        lock.unlock();
        threads.clear();
        throw;
    }
    lock.unlock();
    threads.clear();  // joins them: a stopped job ends at its next block
    return failed;
}

}  // namespace sorting
