/*
 * One mutex guards two lists of buffer pointers, and a buffer moves between them as rounds are
 * filled and written. Rounds may be handed over in any order; the number each carries, compared
 * with a running count, restores the order on the way out. Each change also raises a counter, so a
 * thread that polls several sources can sleep without missing one.
 */
#include "second_reading/hand_over.h"

#include <algorithm>
#include <cassert>

namespace sorting {

HandOver::HandOver(std::size_t buffers, std::size_t bytesEach, StopSignal& stop) : buffers_(buffers), stop_(stop) {
    for (std::condition_variable* condition : {&emptyReady_, &fullReady_, &changed_}) stop.wakes(mutex_, *condition);
    for (GroupedRound& round : buffers_) {
        round.bytes = PageBuffer(bytesEach);
        // These pointers stay valid because buffers_ keeps its size from here on.
        empty_.push_back(&round);
    }
}

GroupedRound* HandOver::takeEmpty() {
    std::unique_lock lock(mutex_);
    emptyReady_.wait(lock, [&] { return stop_.requested() || !empty_.empty() || ended_; });
    // After the end, this returns null even if buffers are free, so that readers leave.
    if (stop_.requested() || ended_) return nullptr;
    GroupedRound* round = empty_.back();
    empty_.pop_back();
    return round;
}

GroupedRound* HandOver::tryTakeEmpty() {
    const std::lock_guard lock(mutex_);
    if (empty_.empty() || ended_) return nullptr;
    GroupedRound* round = empty_.back();
    empty_.pop_back();
    return round;
}

void HandOver::giveBackEmpty(GroupedRound* round) {
    const std::lock_guard lock(mutex_);
    empty_.push_back(round);
    changed(true, false);
}

void HandOver::handOver(GroupedRound* round) {
    const std::lock_guard lock(mutex_);
    // A lower number would never match the search in takeNextLocked, and its buffer would stay in
    // full_.
    assert(round->number >= nextToWrite_);
    full_.push_back(round);
    changed(false, true);
}

void HandOver::endAt(std::uint64_t count) {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    end_ = count;
    changed(true, true);
}

std::size_t HandOver::takeNext(GroupedRound** rounds, std::size_t most) {
    std::unique_lock lock(mutex_);
    // The last condition lets the writer leave with 0 once it has taken every round.
    fullReady_.wait(lock, [&] { return stop_.requested() || nextIsFullLocked() || (ended_ && nextToWrite_ == end_); });
    return stop_.requested() ? 0 : takeNextLocked(rounds, most);
}

bool HandOver::nextIsFullLocked() const {
    return std::any_of(full_.begin(), full_.end(), [&](const GroupedRound* r) { return r->number == nextToWrite_; });
}

std::size_t HandOver::tryTakeNext(GroupedRound** rounds, std::size_t most) {
    const std::lock_guard lock(mutex_);
    return takeNextLocked(rounds, most);
}

// Needs mutex_ held. Takes consecutive numbers and stops at the first gap: with nextToWrite_ 5,
// rounds 7, 5, 9, 6 in full_ and `most` 4, it takes 5, 6, 7, returns 3 and leaves 9 waiting for 8.
std::size_t HandOver::takeNextLocked(GroupedRound** rounds, std::size_t most) {
    std::size_t taken = 0;
    for (bool found = true; found && taken < most;) {
        const auto next = std::find_if(full_.begin(), full_.end(),
                                       [&](const GroupedRound* r) { return r->number == nextToWrite_ + taken; });
        found = next != full_.end();
        if (found) {
            rounds[taken++] = *next;
            full_.erase(next);
        }
    }
    nextToWrite_ += taken;
    return taken;
}

void HandOver::giveBackWritten(GroupedRound* const* rounds, std::size_t count) {
    const std::lock_guard lock(mutex_);
    empty_.insert(empty_.end(), rounds, rounds + count);
    // Counted here and not when taken, so allWritten stays false while the writer still holds a
    // round.
    written_ += count;
    changed(true, false);
}

bool HandOver::allWritten() const {
    const std::lock_guard lock(mutex_);
    return writtenLocked();
}

std::uint64_t HandOver::changes() const {
    const std::lock_guard lock(mutex_);
    return changes_;
}

// Read `seen` from changes() before looking for work: a change in between then ends the wait at
// once.
void HandOver::waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] { return stop_.requested() || changes_ != seen; });
}

void HandOver::waitUntilWritten(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] { return stop_.requested() || writtenLocked(); });
}

void HandOver::changed(bool empty, bool full) {
    ++changes_;
    if (empty) emptyReady_.notify_all();
    if (full) fullReady_.notify_all();
    changed_.notify_all();
}

}  // namespace sorting
