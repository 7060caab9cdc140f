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
#include <vector>

namespace sorting {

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

// What the first reading calls on the calling thread: the question about a line, and how many
// bytes of the file have been read (false: the user stopped).
struct FirstReadingCalls {
    std::function<Step(const NoTabLine&)> ask;
    std::function<bool(std::uint64_t)> report;
};

// Reads the lines in `parts` of `file`. Owns each part's findings until run() merges them; a part
// that meets many long positions hands their counts on to the whole file's before that.
class FirstReading {
public:
    FirstReading(InputFile& file, const TextEncoding& encoding, const std::vector<FilePart>& parts,
                 const FirstReadingSettings& settings, const FailureMessages& failures);

    Step run(const FirstReadingCalls& calls, FirstReadingResult& result);

private:
    struct Part {
        explicit Part(FilePart range) : range(range), bytesRead(range.begin) {}
        FilePart range;
        TabPositionCounts counts;
        std::deque<LongLine> longLines;
        std::error_code error;                // why its reading could not finish
        std::atomic<std::uint64_t> bytesRead;  // how far into the file: at its beginning until it starts
    };
    // Where a part's reading sends its questions and tells how far it has come.
    class Sink;
    class QueuedSink;
    class DirectSink;

    std::error_code readPart(Part& part, Sink& sink);
    // Reads the parts side by side, or on the calling thread where no thread can be had.
    Step readOnThreads(const FirstReadingCalls& calls, FirstReadingResult& result);
    Step readOnCallingThread(const FirstReadingCalls& calls, FirstReadingResult& result);
    Step serveQuestions(const FirstReadingCalls& calls, QuestionQueue& queue, FirstReadingResult& result);
    // Adds a finished part's findings to the whole file's, in file order, and lets them go.
    void merge(Part& part, FirstReadingResult& result);
    std::uint64_t bytesRead() const;

    InputFile& file_;
    const TextEncoding& encoding_;
    const FirstReadingSettings& settings_;
    const FailureMessages& failures_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::mutex countsMutex_;                   // guards *fileCounts_, which parts' threads add to
    TabPositionCounts* fileCounts_ = nullptr;  // the whole file's, while run() goes on
};

}  // namespace sorting
