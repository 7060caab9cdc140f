#include "second_reading/second_reading.h"

#include "second_reading/disk_pump.h"
#include "second_reading/grouped_round.h"
#include "second_reading/hand_over.h"
#include "second_reading/region_writer.h"
#include "second_reading/rounds.h"
#include "sort_error.h"
#include "unchanged_input.h"

#include <exception>
#include <iterator>
#include <memory>
#include <mutex>

namespace sorting {

namespace {

// Two readers keep the writer and the disk busy.
constexpr std::size_t kReaders = 2;

enum class Role { Reader, Writer, Pump };
// Where there are fewer threads than roles, the roles get them in this order, and the calling
// thread takes the rest. As measured: a reader first, as reading and grouping a round takes more
// than writing it, and the calling thread then shares both; the pump next, as handing pages to the
// disk from the thread that writes holds its writes up; the writer last, as the calling thread has
// the time for it once the others have threads.
constexpr Role kRolesByNeed[] = {Role::Reader, Role::Pump, Role::Reader, Role::Writer};

// Which roles get a thread of their own.
struct RoleThreads {
    std::size_t readers = 0;
    bool writer = false;
    bool pump = false;
};

// The roles' threads within `threads` at most, the calling one included.
RoleThreads roleThreadsWithin(std::size_t threads) {
    RoleThreads plan;
    for (std::size_t i = 0; i + 1 < threads && i < std::size(kRolesByNeed); ++i) {
        switch (kRolesByNeed[i]) {
            case Role::Reader: ++plan.readers; break;
            case Role::Writer: plan.writer = true; break;
            case Role::Pump: plan.pump = true; break;
        }
    }
    return plan;
}

// Owns the first failure of any role. Invariant: once set, it stays, and the reading has been told
// to stop.
class FirstFailure {
public:
    explicit FirstFailure(StopSignal& stop) : stop_(stop) {}
    void set(Failure failure) noexcept {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
        }
        stop_.request();
    }
    Failure get() const {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    StopSignal& stop_;
    mutable std::mutex mutex_;
    Failure failure_;  // guarded by mutex_
};

}  // namespace

// One run of the roles: owns what they share, and which of them have a thread. Invariant: its
// threads are joined before anything they work on is gone, and the calling thread takes every
// role that has no thread (one reader's at most).
class SecondReading::Roles {
public:
    Roles(SecondReading& reading, RoleThreads plan)
        : reading_(reading),
          plan_(plan),
          rounds_(reading.input_, reading.encoding_, reading.lines_, reading.layout_, reading.longLines_,
                  roundCapacity(reading.settings_, reading.encoding_)),
          // A line grows by its line end at most, so a round's lines take at most twice its bytes.
          handOver_(plan.readers + (plan.readers < kReaders ? 1 : 0) + 2,
                    2 * rounds_.capacity() + reading.encoding_.lineEnd().size(), stop_),
          pump_(reading.output_, reading.layout_.regionCount(), stop_),
          writer_(reading.output_, reading.layout_, reading.settings_.keptBackBytes,
                  [this](std::uint64_t from, std::uint64_t to) { pump_.settled(from, to); }),
          // The writer takes several rounds at once, but always leaves a buffer for the readers to fill.
          mostRounds_(std::min(RegionWriter::kMostRounds, handOver_.size() - 1)),
          failure_(stop_),
          team_(stop_, reading.settings_.refuseThreadStart) {}

    Step run(const std::function<bool(std::uint64_t)>& report);

private:
    void startRoles();
    void readerLoop();
    void writerLoop();
    void pumpLoop();
    Step callingThreadLoop(const std::function<bool(std::uint64_t)>& report);
    // One step of a role, on whichever thread has it; what fails is kept as the first failure.
    // Groups a round into `buffer` and hands it over: false when there is none left, or it failed.
    bool readRound(ReaderScratch& scratch, GroupedRound* buffer);
    Failure groupNext(ReaderScratch& scratch, GroupedRound& buffer, bool& got);
    void writeRounds(GroupedRound* const* taken, std::size_t count);
    std::unique_ptr<ReaderScratch> newScratch() { return std::make_unique<ReaderScratch>(rounds_.capacity()); }

    SecondReading& reading_;
    const RoleThreads plan_;
    Rounds rounds_;
    StopSignal stop_;  // before all its threads work on, so that it outlives them
    HandOver handOver_;
    DiskPump pump_;
    RegionWriter writer_;
    const std::size_t mostRounds_;
    FirstFailure failure_;
    bool writerThread_ = false;
    std::size_t readerThreads_ = 0;
    ThreadTeam team_;  // last, so that its threads are joined before the rest goes
};

Step SecondReading::Roles::run(const std::function<bool(std::uint64_t)>& report) {
    startRoles();
    const Step step = callingThreadLoop(report);
    pump_.finish();
    team_.stop();  // the pump and idle readers end; the flush takes what is left
    team_.join();
    if (const std::exception_ptr thrown = team_.thrown()) failure_.set(Failure::threw(thrown, Doing::Reading));
    if (const Failure failure = failure_.get()) return reading_.failures_.of(failure);
    return step;
}

void SecondReading::Roles::startRoles() {
    if (!plan_.pump || !team_.start([this] { pumpLoop(); })) pump_.handOnInline();
    writerThread_ = plan_.writer && team_.start([this] { writerLoop(); });
    while (readerThreads_ < plan_.readers && team_.start([this] { readerLoop(); })) ++readerThreads_;
}

void SecondReading::Roles::readerLoop() {
    const std::unique_ptr<ReaderScratch> scratch = newScratch();
    while (GroupedRound* buffer = handOver_.takeEmpty()) {
        if (!readRound(*scratch, buffer)) break;
    }
}

void SecondReading::Roles::writerLoop() {
    GroupedRound* taken[RegionWriter::kMostRounds];
    while (const std::size_t count = handOver_.takeNext(taken, mostRounds_)) writeRounds(taken, count);
}

void SecondReading::Roles::pumpLoop() {
    try {
        pump_.run();
    } catch (...) {  // handing the pages on is the output's, like writing them
        failure_.set(Failure::caught(Doing::Writing));
    }
}

// The calling thread reports progress, and takes the roles no thread was found for.
Step SecondReading::Roles::callingThreadLoop(const std::function<bool(std::uint64_t)>& report) {
    const bool writes = !writerThread_;
    const std::unique_ptr<ReaderScratch> scratch = readerThreads_ < kReaders ? newScratch() : nullptr;
    auto next = std::chrono::steady_clock::now() + reading_.settings_.progressEvery;
    while (!team_.stopped() && !handOver_.allWritten()) {
        const std::uint64_t seen = handOver_.changes();
        GroupedRound* taken[RegionWriter::kMostRounds];
        const std::size_t count = writes ? handOver_.tryTakeNext(taken, mostRounds_) : 0;
        if (count > 0) writeRounds(taken, count);
        GroupedRound* const buffer = count == 0 && scratch ? handOver_.tryTakeEmpty() : nullptr;
        if (buffer) readRound(*scratch, buffer);
        const bool worked = count > 0 || buffer;
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            next = now + reading_.settings_.progressEvery;
            if (!report(rounds_.bytesHandedOut())) return Step::stopped();
        } else if (!worked && (scratch || writes)) {
            handOver_.waitForChange(seen, next);
        } else if (!worked) {
            handOver_.waitUntilWritten(next);
        }
    }
    return Step::done();
}

bool SecondReading::Roles::readRound(ReaderScratch& scratch, GroupedRound* buffer) {
    bool got = false;
    const Failure failure = groupNext(scratch, *buffer, got);
    if (failure) failure_.set(failure);
    if (failure || !got) {
        if (!failure) handOver_.endAt(rounds_.count());
        handOver_.giveBackEmpty(buffer);
        return false;
    }
    handOver_.handOver(buffer);
    return true;
}

// Reads the next round and groups it into `buffer`; false in `got` when there is none left.
Failure SecondReading::Roles::groupNext(ReaderScratch& scratch, GroupedRound& buffer, bool& got) try {
    Round round;
    if (const std::error_code error = rounds_.next(scratch.input.data(), round, got); error || !got) {
        return Failure::inReading(error);
    }
    return Failure::inReading(groupRound(round, reading_.layout_, reading_.encoding_, scratch, buffer));
} catch (...) {
    return Failure::caught(Doing::Reading);
}

void SecondReading::Roles::writeRounds(GroupedRound* const* taken, std::size_t count) {
    try {
        if (const std::error_code error = writer_.write(taken, count)) failure_.set(Failure::inWriting(error));
    } catch (...) {
        failure_.set(Failure::caught(Doing::Writing));
    }
    handOver_.giveBackWritten(taken, count);
}

SecondReading::SecondReading(InputFile& input, const FileIdentity& identity, OutputFile& output, OutputLayout& layout,
                             const TextEncoding& encoding, std::deque<LongLine>& longLines, ByteRange lines,
                             const SortOptions& settings, const FailureMessages& failures)
    : input_(input), identity_(identity), output_(output), layout_(layout), encoding_(encoding), longLines_(longLines),
      lines_(lines), settings_(settings), failures_(failures) {}

Step SecondReading::run(const std::function<bool(std::uint64_t)>& report) {
    try {  // the calling thread's edge: the roles' threads are joined by the time it is left
        if (lines_.begin < lines_.end) SORT_TRY(Roles(*this, roleThreadsWithin(settings_.threads)).run(report));
        // Every line the first reading counted must have come, from the file it read.
        if (!layout_.complete()) return failures_.reading(SortError::inputChanged);
        if (const std::error_code error = checkInputUnchanged(input_, identity_)) return failures_.reading(error);
        return Step::done();
    } catch (...) {
        return failures_.of(Failure::caught(Doing::Reading));
    }
}

}  // namespace sorting
