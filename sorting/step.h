#pragma once
// What each step of the Sort command ends in: done, stopped by the user, or failed with the text
// the user is shown. Steps pass it up with SORT_TRY, so the happy path reads straight down.

#include <cassert>
#include <string>
#include <utility>

namespace sorting {

// Owns the message of a failure. Invariant: the message is empty unless the step failed, and never
// empty when it did.
class [[nodiscard]] Step {
public:
    static Step done() { return Step(Kind::Done, {}); }
    static Step stopped() { return Step(Kind::Stopped, {}); }
    static Step failed(std::string message) {
        assert(!message.empty());
        return Step(Kind::Failed, std::move(message));
    }

    bool isDone() const { return kind_ == Kind::Done; }
    bool isStopped() const { return kind_ == Kind::Stopped; }
    bool isFailed() const { return kind_ == Kind::Failed; }
    // What the user is shown; empty unless the step failed.
    const std::string& message() const { return message_; }

private:
    enum class Kind { Done, Stopped, Failed };
    Step(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;  // never empty when kind_ is Failed
};

}  // namespace sorting

// Returns from the calling step unless `step` is done.
#define SORT_TRY(step)                                                          \
    do {                                                                        \
        if (::sorting::Step sortTryStep_ = (step); !sortTryStep_.isDone()) {    \
            return sortTryStep_;                                                \
        }                                                                       \
    } while (false)
