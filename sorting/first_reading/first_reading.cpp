#include "first_reading/first_reading.h"

#include "first_reading/file_parts.h"
#include "first_reading/line_reader.h"
#include "first_reading/no_tab_line.h"
#include "first_reading/pieced_line.h"
#include "first_reading/shown_line.h"
#include "sort_error.h"
#include "unchanged_input.h"

#include <algorithm>
#include <exception>

namespace sorting {

namespace {
// Parts at most, whatever the processors: each takes a read block and tables of counts of its own.
constexpr std::uint64_t kMostParts = 16;
}  // namespace

// Where a part's reading goes with what it meets. Holds nothing of its own.
class FirstReading::Sink {
public:
    virtual ~Sink() = default;
    // False once the reading is to stop.
    virtual bool ask(const NoTabLine& line) = 0;
    virtual bool carryOn(std::uint64_t bytesRead) = 0;
};

// For a part read on a thread of its own: questions wait in the queue for the calling thread.
// Owns nothing: the queue and the part's count of bytes read are the reading's.
class FirstReading::QueuedSink : public Sink {
public:
    QueuedSink(QuestionQueue& queue, std::size_t part, std::atomic<std::uint64_t>& bytesRead, const StopSignal& stop)
        : queue_(queue), part_(part), bytesRead_(bytesRead), stop_(stop) {}
    bool ask(const NoTabLine& line) override { return queue_.ask(part_, line); }
    bool carryOn(std::uint64_t bytesRead) override {
        bytesRead_.store(bytesRead, std::memory_order_relaxed);
        return !stop_.requested();
    }

private:
    QuestionQueue& queue_;
    const std::size_t part_;
    std::atomic<std::uint64_t>& bytesRead_;
    const StopSignal& stop_;
};

// For a part read on the calling thread: questions are asked at once, and progress reported
// between blocks. Owns when the next report is due and why the reading stopped; invariant: once
// end() is not done, it answers stop to everything.
class FirstReading::DirectSink : public Sink {
public:
    DirectSink(const FirstReadingCalls& calls, const FirstReading& reading, std::atomic<std::uint64_t>& bytesRead)
        : calls_(calls), reading_(reading), bytesRead_(bytesRead),
          next_(std::chrono::steady_clock::now() + reading.settings_.progressEvery) {}
    bool ask(const NoTabLine& line) override {
        end_ = reading_.askAbout(calls_, line);
        // The time the question was open was no reading: the next report is an interval after it.
        next_ = std::chrono::steady_clock::now() + reading_.settings_.progressEvery;
        return end_.isDone();
    }
    bool carryOn(std::uint64_t bytesRead) override {
        bytesRead_.store(bytesRead, std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return true;
        next_ = now + reading_.settings_.progressEvery;
        if (!calls_.report(reading_.bytesRead())) end_ = Step::stopped();
        return end_.isDone();
    }
    // Why the reading stopped, if it was stopped here.
    Step end() const { return end_; }

private:
    const FirstReadingCalls& calls_;
    const FirstReading& reading_;
    std::atomic<std::uint64_t>& bytesRead_;
    std::chrono::steady_clock::time_point next_;
    Step end_ = Step::done();
};

FirstReading::FirstReading(InputFile& file, const FileIdentity& identity, const TextEncoding& encoding,
                           ByteRange lines, const SortOptions& settings, const FailureMessages& failures)
    : file_(file), identity_(identity), encoding_(encoding), lines_(lines), settings_(settings),
      longLineBytes_(longLineBytes(settings, encoding)), failures_(failures) {}

std::error_code FirstReading::splitLines() {
    const std::uint64_t bySize = (lines_.end - lines_.begin) / std::max<std::uint64_t>(settings_.partSizeAtLeast, 1);
    const std::uint64_t most = std::min<std::uint64_t>(std::max(settings_.threads, 1u), kMostParts);
    std::vector<ByteRange> ranges;
    const auto count = static_cast<std::size_t>(std::clamp<std::uint64_t>(bySize, 1, most));
    if (const std::error_code error = splitIntoParts(file_, lines_.begin, lines_.end, count, encoding_, ranges)) {
        return error;
    }
    for (const ByteRange& range : ranges) parts_.push_back(std::make_unique<Part>(range));
    return {};
}

Step FirstReading::run(const FirstReadingCalls& calls, Findings& findings) {
    fileCounts_ = &findings.counts;
    Step step = Step::done();
    // The calling thread's edge: the parts' threads have stopped and are joined by the time it is left.
    try {
        if (const std::error_code error = splitLines()) {
            step = failures_.reading(error);
        } else {
            step = parts_.size() > 1 && settings_.threads > 1 ? readOnThreads(calls, findings)
                                                               : readOnCallingThread(calls, findings);
        }
    } catch (...) {
        step = failures_.of(Failure::caught(Doing::Reading));
    }
    parts_.clear();
    fileCounts_ = nullptr;
    return step;
}

Step FirstReading::readOnThreads(const FirstReadingCalls& calls, Findings& findings) {
    StopSignal stop;
    QuestionQueue queue(parts_.size(), stop);
    std::atomic<std::size_t> nextPart{1};  // the first is the calling thread's
    ThreadTeam team(stop, settings_.refuseThreadStart);  // last, so that its threads are joined before the rest goes
    auto readParts = [&] {
        for (std::size_t index; (index = nextPart.fetch_add(1)) < parts_.size() && !team.stopped();) {
            Part& part = *parts_[index];
            QueuedSink sink(queue, index, part.bytesRead, stop);
            part.failure = readPart(part, sink);
            queue.finish(index);
        }
    };
    // Parts are taken in file order, so the one whose questions come next is always being read.
    while (team.size() + 1 < std::min<std::size_t>(parts_.size(), settings_.threads) && team.start(readParts)) {
    }
    if (team.size() == 0) return readOnCallingThread(calls, findings);
    // The calling thread reads the first part meanwhile, asking its questions as it meets them.
    DirectSink sink(calls, *this, parts_[0]->bytesRead);
    parts_[0]->failure = readPart(*parts_[0], sink);
    queue.finish(0);
    Step step = sink.end();
    if (step.isDone()) step = serveQuestions(calls, queue, findings);
    team.stop();
    team.join();
    if (const std::exception_ptr thrown = team.thrown(); thrown && !step.isFailed()) {
        return failures_.of(Failure::threw(thrown, Doing::Reading));
    }
    return step;
}

void FirstReading::merge(Part& part, Findings& findings) {
    {
        const std::lock_guard lock(countsMutex_);
        findings.counts.add(part.counts);
    }
    part.counts = TabPositionCounts();
    findings.longLines.insert(findings.longLines.end(), part.longLines.begin(), part.longLines.end());
    part.longLines = std::deque<LongLine>();
}

Step FirstReading::readOnCallingThread(const FirstReadingCalls& calls, Findings& findings) {
    for (const auto& part : parts_) {
        DirectSink sink(calls, *this, part->bytesRead);
        part->failure = readPart(*part, sink);
        SORT_TRY(sink.end());
        if (part->failure) return failures_.of(part->failure);
        merge(*part, findings);
    }
    return Step::done();
}

Step FirstReading::serveQuestions(const FirstReadingCalls& calls, QuestionQueue& queue, Findings& findings) {
    auto next = std::chrono::steady_clock::now() + settings_.progressEvery;
    while (queue.current() < parts_.size()) {
        NoTabLine question;
        const std::size_t current = queue.current();
        switch (queue.next(next, question)) {
            case QuestionQueue::Next::Question:
                SORT_TRY(askAbout(calls, question));
                next = std::chrono::steady_clock::now() + settings_.progressEvery;  // the question's time was no reading
                break;
            case QuestionQueue::Next::PartFinished:
                // The first failure in file order is the one to tell: later parts may have read a changed file.
                if (parts_[current]->failure) return failures_.of(parts_[current]->failure);
                merge(*parts_[current], findings);  // its thread is done with it
                break;
            case QuestionQueue::Next::TimeToReport:
                // Even with nothing new (a read that takes long), so that the window stays alive.
                next = std::chrono::steady_clock::now() + settings_.progressEvery;
                if (!calls.report(bytesRead())) return Step::stopped();
                break;
            case QuestionQueue::Next::Stopped:
                return Step::stopped();
        }
    }
    return Step::done();
}

std::uint64_t FirstReading::bytesRead() const {
    std::uint64_t total = 0;
    for (const auto& part : parts_) total += part->bytesRead.load(std::memory_order_relaxed) - part->range.begin;
    return total;
}

Step FirstReading::askAbout(const FirstReadingCalls& calls, const NoTabLine& line) const {
    // A part may have been read after the file changed (while an earlier question was open, say),
    // and its line may not be the file's: no question about it then.
    if (const std::error_code error = checkInputUnchanged(file_, identity_)) return failures_.reading(error);
    std::string shown;
    if (const std::error_code error = readShownLine(file_, line, encoding_, shown)) return failures_.reading(error);
    return calls.ask(shown) ? Step::done() : Step::stopped();
}

Failure FirstReading::readPart(Part& part, Sink& sink) try {
    LineReader reader(file_, settings_.readBlockSize, part.range.begin, part.range.end, encoding_);
    PiecedLine pieced(encoding_, kLineEndShown);
    LinePiece piece;
    std::uint64_t reported = part.range.begin;
    for (;;) {
        bool done = false;
        if (const std::error_code error = reader.next(piece, done)) return Failure::inReading(error);
        if (done) break;
        if (reader.bytesRead() != reported) {  // once for every block
            reported = reader.bytesRead();
            if (!sink.carryOn(reported)) return {};
        }
        NoTabLine line;
        std::uint64_t position = 0;
        if (!lineEnds(piece, pieced, line, position)) continue;
        if (position == 0 && !sink.ask(line)) return {};
        count(part, line, position);
    }
    sink.carryOn(reader.bytesRead());
    if (reader.bytesRead() != part.range.end) return Failure::inReading(SortError::inputChanged);  // the file has shrunk
    return {};
} catch (...) {  // a part's thread, or the calling thread, goes on to what comes after the part
    return Failure::caught(Doing::Reading);
}

bool FirstReading::lineEnds(const LinePiece& piece, PiecedLine& pieced, NoTabLine& line, std::uint64_t& position) const {
    if (piece.startsLine && piece.endsLine) {  // the usual case: the whole line at once
        position = piece.tabPosition;
        line = {piece.lineOffset, piece.bytes.size(), position == 0 ? characterCount(piece.bytes, encoding_) : 0, 0};
        return true;
    }
    // A line longer than a read block, in pieces: the characters are counted only of one without a TAB.
    if (piece.startsLine) pieced.start();
    pieced.add(piece.bytes);
    if (!piece.endsLine) return false;
    position = pieced.tabPosition();
    line = {piece.lineOffset, pieced.length(), position == 0 ? pieced.characters() : 0,
            position == 0 ? pieced.endExcerptStart() : 0};
    return true;
}

void FirstReading::count(Part& part, const NoTabLine& line, std::uint64_t position) {
    if (line.length >= longLineBytes_) part.longLines.push_back({line.offset, position});
    part.counts.count(position, line.length + encoding_.lineEnd().size());
    // However many distinct long positions the parts read side by side meet, each part's table of
    // them stays small: at its limit it hands their counts on.
    if (part.counts.highPositionCount() >= settings_.highPositionsOfAPart) {
        const std::lock_guard lock(countsMutex_);
        part.counts.passHighOn(*fileCounts_);
    }
}

}  // namespace sorting
