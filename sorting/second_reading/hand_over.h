#pragma once
// The grouped rounds on their way from the readers to the writer: the only thing the two share.
// A reader takes an empty buffer, fills it with one round and hands it over; the writer takes the
// full ones strictly in round order, several at once when the readers are ahead, and gives them
// back once written.

#include "second_reading/grouped_round.h"
#include "threads/stop_signal.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sorting {

// Owns a fixed set of buffers. Invariant: each is empty, with a reader, full, or with the writer;
// the writer gets round n only after every round before it; a round is only ever claimed by a
// reader that holds an empty buffer, so the round the writer waits for is always on its way.
class HandOver {
public:
    HandOver(std::size_t buffers, std::size_t bytesEach, StopSignal& stop);

    // For a reader: an empty buffer, waiting for one. Null once stopped or every round is handed over.
    GroupedRound* takeEmpty();
    GroupedRound* tryTakeEmpty();
    // The reader found no round for its buffer.
    void giveBackEmpty(GroupedRound* round);
    void handOver(GroupedRound* round);
    // No round after the first `count` will come.
    void endAt(std::uint64_t count);

    // For the writer: the rounds that come next, up to `most`, waiting for one. None once stopped
    // or every round is written.
    std::size_t takeNext(GroupedRound** rounds, std::size_t most);
    std::size_t tryTakeNext(GroupedRound** rounds, std::size_t most);
    void giveBackWritten(GroupedRound* const* rounds, std::size_t count);

    // True once every round is written.
    bool allWritten() const;
    // For a thread with several roles: waits until anything changes after `seen`, or `until`.
    std::uint64_t changes() const;
    void waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point until);
    // For a thread with no role: waits until every round is written, or `until`.
    void waitUntilWritten(std::chrono::steady_clock::time_point until);
    std::size_t size() const { return buffers_.size(); }

private:
    // Whether the round the writer takes next has been handed over.
    bool nextIsFullLocked() const;
    std::size_t takeNextLocked(GroupedRound** rounds, std::size_t most);
    bool writtenLocked() const { return ended_ && written_ == end_; }
    // Wakes those whose wait it may end: readers when `empty`, the writer when `full`.
    void changed(bool empty, bool full);

    std::vector<GroupedRound> buffers_;
    const StopSignal& stop_;
    mutable std::mutex mutex_;               // guards what follows
    std::condition_variable emptyReady_;     // readers wait here
    std::condition_variable fullReady_;      // the writer waits here
    std::condition_variable changed_;        // a thread with several roles, or none, waits here
    std::vector<GroupedRound*> empty_;
    std::vector<GroupedRound*> full_;        // in no order
    std::uint64_t nextToWrite_ = 0;          // the first round not yet taken by the writer
    std::uint64_t written_ = 0;              // rounds given back written
    std::uint64_t end_ = 0;
    bool ended_ = false;
    std::uint64_t changes_ = 0;
};

}  // namespace sorting
