#include "second_reading/second_reading.h"

#include "second_reading/disk_pump.h"
#include "second_reading/grouped_round.h"
#include "second_reading/hand_over.h"
#include "second_reading/region_writer.h"
#include "second_reading/rounds.h"

#include <memory>
#include <new>
#include <optional>

namespace sorting {

namespace {

// The first failure of any thread, and whether it happened while writing. Invariant: once set, it
// stays, and the reading has been told to stop.
class FirstFailure {
public:
    explicit FirstFailure(StopSignal& stop) : stop_(stop) {}
    void set(std::error_code error, bool writing) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) {
                error_ = error;
                writing_ = writing;
            }
        }
        stop_.request();
    }
    std::optional<Step> step(const FailureMessages& failures) const {
        const std::lock_guard lock(mutex_);
        if (!error_) return std::nullopt;
        return writing_ ? failures.writing(error_) : failures.reading(error_);
    }

private:
    StopSignal& stop_;
    mutable std::mutex mutex_;
    std::error_code error_;
    bool writing_ = false;
};

// What the roles of the reading share, and the one step each role takes.
struct Roles {
    Rounds& rounds;
    HandOver& handOver;
    RegionWriter& writer;
    const OutputLayout& layout;
    const TextEncoding& encoding;
    FirstFailure& failure;

    // Groups one round into `buffer`; false when there is none left or it failed.
    bool readRound(ReaderScratch& scratch, GroupedRound* buffer) {
        Round round;
        bool got = false;
        std::error_code error = rounds.next(scratch.input.data(), round, got);
        if (!error && got) error = groupRound(round, layout, encoding, scratch, *buffer);
        if (error) failure.set(error, false);
        if (error || !got) {
            if (!error) handOver.endAt(rounds.count());
            handOver.giveBackEmpty(buffer);
            return false;
        }
        handOver.handOver(buffer);
        return true;
    }
    void writeRounds(GroupedRound* const* taken, std::size_t count) {
        if (const std::error_code error = writer.write(taken, count)) failure.set(error, true);
        handOver.giveBackWritten(taken, count);
    }
    std::unique_ptr<ReaderScratch> scratch() { return std::make_unique<ReaderScratch>(rounds.capacity()); }
};

}  // namespace

SecondReading::SecondReading(InputFile& input, OutputFile& output, OutputLayout& layout, const TextEncoding& encoding,
                             std::deque<LongLine>& longLines, FilePart lines, const SecondReadingSettings& settings,
                             const FailureMessages& failures)
    : input_(input), output_(output), layout_(layout), encoding_(encoding), longLines_(longLines), lines_(lines),
      settings_(settings), failures_(failures) {}

Step SecondReading::run(const std::function<bool(std::uint64_t)>& report) {
    try {
        return runTeam(report);
    } catch (const std::bad_alloc&) {  // the team has stopped and joined its threads by now
        return failures_.reading(std::make_error_code(std::errc::not_enough_memory));
    }
}

Step SecondReading::runTeam(const std::function<bool(std::uint64_t)>& report) {
    if (lines_.begin == lines_.end) return Step::done();
    Rounds rounds(input_, encoding_, lines_, layout_, longLines_, settings_.roundSize);
    StopSignal stop;  // before all its threads work on, so that it outlives them
    // A line grows by its line end at most, so a round's lines take at most twice its bytes.
    HandOver handOver(settings_.readers + 2, 2 * rounds.capacity() + encoding_.lineEnd().size(), stop);
    DiskPump pump(output_, layout_.regionCount(), stop);
    RegionWriter writer(output_, layout_, settings_.keptBackBytes,
                        [&pump](std::uint64_t from, std::uint64_t to) { pump.settled(from, to); });
    FirstFailure failure(stop);
    Roles roles{rounds, handOver, writer, layout_, encoding_, failure};
    ThreadTeam team(stop, settings_.refusal);  // last, so that its threads are joined before the rest goes

    const bool alone = settings_.readers == 0;
    // The writer takes several rounds at once, but always leaves a buffer for the readers to fill.
    const std::size_t mostRounds = std::min(RegionWriter::kMostRounds, handOver.size() - 1);
    if (alone || !team.start([&] { pump.run(); })) pump.handOnInline();
    const bool writerThread = !alone && team.start([&] {
        GroupedRound* taken[RegionWriter::kMostRounds];
        while (const std::size_t count = handOver.takeNext(taken, mostRounds)) {
            roles.writeRounds(taken, count);
        }
    });
    std::size_t readerThreads = 0;
    while (readerThreads < settings_.readers && team.start([&] {
        try {
            const auto scratch = roles.scratch();
            while (GroupedRound* buffer = handOver.takeEmpty()) {
                if (!roles.readRound(*scratch, buffer)) break;
            }
        } catch (const std::bad_alloc&) {
            failure.set(std::make_error_code(std::errc::not_enough_memory), false);
        }
    })) {
        ++readerThreads;
    }

    // The calling thread reports progress, and takes the roles no thread was found for.
    std::unique_ptr<ReaderScratch> scratch;
    if (readerThreads == 0) scratch = roles.scratch();
    Step step = Step::done();
    auto next = std::chrono::steady_clock::now() + settings_.progressEvery;
    while (!team.stopped() && !handOver.allWritten()) {
        const std::uint64_t seen = handOver.changes();
        bool worked = false;
        GroupedRound* taken[RegionWriter::kMostRounds];
        if (!writerThread) {
            if (const std::size_t count = handOver.tryTakeNext(taken, mostRounds)) {
                roles.writeRounds(taken, count);
                worked = true;
            }
        }
        if (!worked && scratch) {
            if (GroupedRound* buffer = handOver.tryTakeEmpty()) {
                roles.readRound(*scratch, buffer);
                worked = true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) {
            next = now + settings_.progressEvery;
            if (!report(rounds.bytesRead())) {
                step = Step::stopped();
                team.stop();
            }
        } else if (!worked && (scratch || !writerThread)) {
            handOver.waitForChange(seen, next);
        } else if (!worked) {
            handOver.waitUntilWritten(next);
        }
    }
    pump.finish();
    team.stop();  // the pump and idle readers end; the flush takes what is left
    team.join();
    if (const std::optional<Step> failed = failure.step(failures_)) return *failed;
    return step;
}

}  // namespace sorting
