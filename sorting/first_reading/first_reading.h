#pragma once
// The first reading: the file in parts, read side by side, each from a line's start. It learns
// the bytes of every tab position and where the lines too long for one piece are, and has every
// line without a TAB asked about, in file order, on the calling thread.

#include "failure_messages.h"
#include "files.h"
#include "first_reading/file_parts.h"
#include "first_reading/question_queue.h"
#include "step.h"
#include "first_reading/tab_position_counts.h"
#include "text/text_encoding.h"
#include "threads/thread_team.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorting {

struct LinePiece;
class PiecedLine;

// A line of at least `longLineBytes`, which the second reading may meet in pieces: its tab
// position, as its first piece need not reach its TAB.
struct LongLine {
    std::uint64_t offset = 0;
    std::uint64_t tabPosition = 0;
};

struct FirstReadingSettings {
    std::size_t readBlockSize = 0;
    std::uint64_t longLineBytes = 0;
    std::size_t threads = 1;  // at most, counting the calling thread
    std::size_t highPositionsOfAPart = 0;  // a part hands their counts on when it holds this many
    std::chrono::milliseconds progressEvery{0};
    ThreadStartRefusal refusal;
};

// What the first reading found, for the second.
struct FirstReadingResult {
    TabPositionCounts counts;
    std::deque<LongLine> longLines;  // in file order
};

// What the first reading calls on the calling thread: the question about a line, shown as given,
// and how many bytes of the file have been read; false from either stops the reading. Neither
// throws: the command keeps what the window throws until the reading has stopped.
struct FirstReadingCalls {
    std::function<bool(const std::string&)> ask;
    std::function<bool(std::uint64_t)> report;
};

// Reads the lines in `parts` of `file`, the calling thread the first part and a thread of its own
// each other, as far as there are threads. Owns each part's findings until run() merges them; a
// part that meets many long positions hands their counts on to the whole file's before that.
// Invariant: a part's findings are merged only once it is finished, in file order.
class FirstReading {
public:
    // `found`: the file as it was when the reading began, which each question checks it still is.
    FirstReading(InputFile& file, const FileIdentity& found, const TextEncoding& encoding,
                 const std::vector<FilePart>& parts, const FirstReadingSettings& settings,
                 const FailureMessages& failures);

    Step run(const FirstReadingCalls& calls, FirstReadingResult& result);

private:
    struct Part {
        explicit Part(FilePart range) : range(range), bytesRead(range.begin) {}
        FilePart range;
        TabPositionCounts counts;
        std::deque<LongLine> longLines;
        Failure failure;                       // why its reading could not finish
        std::atomic<std::uint64_t> bytesRead;  // how far into the file: at its beginning until it starts
    };
    // Where a part's reading sends its questions and tells how far it has come.
    class Sink;
    class QueuedSink;
    class DirectSink;

    // Reads a part to its end, or until `sink` says stop; whatever happens is in what it returns.
    Failure readPart(Part& part, Sink& sink);
    // Whether `piece` ends its line; then `line` and `position` tell what the line is.
    bool lineEnds(const LinePiece& piece, PiecedLine& pieced, NoTabLine& line, std::uint64_t& position) const;
    void count(Part& part, const NoTabLine& line, std::uint64_t position);
    // Reads the parts side by side, or on the calling thread where no thread can be had.
    Step readOnThreads(const FirstReadingCalls& calls, FirstReadingResult& result);
    Step readOnCallingThread(const FirstReadingCalls& calls, FirstReadingResult& result);
    Step serveQuestions(const FirstReadingCalls& calls, QuestionQueue& queue, FirstReadingResult& result);
    // The question about `line`, if the file still holds it.
    Step askAbout(const FirstReadingCalls& calls, const NoTabLine& line) const;
    // Adds a finished part's findings to the whole file's, in file order, and lets them go.
    void merge(Part& part, FirstReadingResult& result);
    std::uint64_t bytesRead() const;

    InputFile& file_;
    const FileIdentity& found_;
    const TextEncoding& encoding_;
    const FirstReadingSettings& settings_;
    const FailureMessages& failures_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::mutex countsMutex_;                   // guards *fileCounts_, which parts' threads add to
    TabPositionCounts* fileCounts_ = nullptr;  // the whole file's, while run() goes on
};

}  // namespace sorting
