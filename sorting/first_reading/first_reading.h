#pragma once
// The first reading: the file in parts, read side by side, each from a line's start. It learns
// the bytes of every tab position and where the lines too long for one piece are, and has every
// line without a TAB asked about, in file order, on the calling thread.

#include "failure_messages.h"
#include "files.h"
#include "findings/byte_range.h"
#include "findings/findings.h"
#include "first_reading/question_queue.h"
#include "sort_options.h"
#include "step.h"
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

// What the first reading calls on the calling thread: the question about a line, shown as given,
// and how many bytes of the file have been read; false from either stops the reading. Neither
// throws: the command keeps what the window throws until the reading has stopped.
struct FirstReadingCalls {
    std::function<bool(const std::string&)> ask;
    std::function<bool(std::uint64_t)> report;
};

// Reads the file's `lines` in parts, the calling thread the first part and a thread of its own
// each other, as far as `settings.threads` allow. Owns each part's findings until run() merges
// them; a part that meets many long positions hands their counts on to the whole file's before
// that. Invariant: a part's findings are merged only once it is finished, in file order.
class FirstReading {
public:
    // `identity`: the file's when the reading began, which each question checks it still has.
    FirstReading(InputFile& file, const FileIdentity& identity, const TextEncoding& encoding, ByteRange lines,
                 const SortOptions& settings, const FailureMessages& failures);

    Step run(const FirstReadingCalls& calls, Findings& findings);

private:
    struct Part {
        explicit Part(ByteRange range) : range(range), bytesRead(range.begin) {}
        ByteRange range;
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
    Step readOnThreads(const FirstReadingCalls& calls, Findings& findings);
    Step readOnCallingThread(const FirstReadingCalls& calls, Findings& findings);
    Step serveQuestions(const FirstReadingCalls& calls, QuestionQueue& queue, Findings& findings);
    // The question about `line`, if the file still holds it.
    Step askAbout(const FirstReadingCalls& calls, const NoTabLine& line) const;
    // Adds a finished part's findings to the whole file's, in file order, and lets them go.
    void merge(Part& part, Findings& findings);
    std::uint64_t bytesRead() const;

    // Cuts the lines into parts, one for each thread it may have, up to 16 and none under
    // `partSizeAtLeast`.
    std::error_code splitLines();

    InputFile& file_;
    const FileIdentity& identity_;
    const TextEncoding& encoding_;
    const ByteRange lines_;
    const SortOptions& settings_;
    const std::uint64_t longLineBytes_;  // lines this long or longer are noted as long lines
    const FailureMessages& failures_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::mutex countsMutex_;                   // guards *fileCounts_, which parts' threads add to
    TabPositionCounts* fileCounts_ = nullptr;  // the whole file's, while run() goes on
};

}  // namespace sorting
