#include "sort_command.h"

#include "byte_order_mark.h"
#include "file_io.h"
#include "file_parts.h"
#include "line_reader.h"
#include "messages.h"
#include "output_layout.h"
#include "parts_in_parallel.h"
#include "pieced_line.h"
#include "round_writer.h"
#include "shown_line.h"
#include "sort_error.h"
#include "tab_position_counts.h"

#include <algorithm>
#include <deque>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace sorting {

namespace {

// What a step that could not finish shows the user.
struct Failure {
    std::string text;
};

// One part of the file, and what the first reading learns of it: the bytes of every tab
// position, and the tab positions of its long lines, which the second reading may get in pieces.
struct Part {
    explicit Part(FilePart range) : range(range) {}
    FilePart range;
    TabPositionCounts counts;
    std::deque<LongLine> longLines;
    std::optional<Failure> failure;  // why its reading could not finish
};

class SortRun {
public:
    SortRun(const std::filesystem::path& input, SortServices& services, const SortOptions& options)
        : input_(input), output_(outputNameFor(input)), services_(services), options_(options),
          encoding_(services.textEncoding()) {}

    SortOutcome run();

private:
    std::optional<Failure> readMark(InputFile& file);
    std::optional<Failure> scanPass();
    std::optional<Failure> scanPart(InputFile& file, std::size_t index, PartsInParallel& parallel);
    std::optional<Failure> outputPass();
    std::optional<Failure> askAbout(InputFile& file, const NoTabLine& line);
    std::size_t partCount() const;
    // Runs one part's reading on its thread; false when it failed.
    template <class Reading>
    bool inPart(std::size_t index, Reading reading);
    // The share of the input read so far, across both readings; false when the user stopped.
    bool reportProgress(std::uint64_t bytesRead);

    Failure readFailure(std::error_code error) const {
        if (error == SortError::inputChanged) return {messages::inputChanged(input_)};
        return {messages::inputCannotBeRead(input_, systemReason(error))};
    }
    Failure writeFailure(std::error_code error) const {
        if (error == SortError::inputChanged) return {messages::inputChanged(input_)};
        return {messages::outputCannotBeWritten(output_, systemReason(error))};
    }

    const std::filesystem::path& input_;
    const std::filesystem::path output_;
    SortServices& services_;
    const SortOptions& options_;
    TextEncoding encoding_;  // the system's, unless a byte-order mark names another
    ByteOrderMark mark_;
    FileIdentity identity_;
    std::vector<Part> parts_;
    bool stopped_ = false;  // Cancel at a question or in the progress window
};

// Tells how far a part has read, once for every block; false once the sort has stopped.
bool carryOn(PartsInParallel& parallel, std::size_t index, const LineReader& reader, std::uint64_t begin,
             std::uint64_t& reported) {
    if (reader.bytesRead() == reported) return true;
    reported = reader.bytesRead();
    return parallel.carryOn(index, reported - begin);
}

SortOutcome SortRun::run() {
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(input_, error).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none ||
        type == std::filesystem::file_type::directory) {  // looking the name up finds no file
        services_.messageBox(messages::inputDoesNotExist(input_), kOkOnly);
        return SortOutcome::InputMissing;
    }
    if (type != std::filesystem::file_type::regular) {
        services_.messageBox(messages::inputIsNotARegularFile(input_), kOkOnly);
        return SortOutcome::Failed;
    }
    std::optional<Failure> failure;
    try {
        failure = scanPass();
        if (!failure && !stopped_) failure = outputPass();
        if (!failure && stopped_) return SortOutcome::Stopped;
    } catch (const std::bad_alloc&) {
        failure = Failure{messages::notEnoughMemory(input_)};
    } catch (const std::system_error&) {  // the system has no thread to give
        failure = Failure{messages::notEnoughMemory(input_)};
    }
    if (failure) {
        services_.messageBox(failure->text, kOkOnly);
        return SortOutcome::Failed;
    }
    services_.messageBox(messages::sortedAndSaved(output_), kOkOnly);
    services_.endProgram();
    return SortOutcome::Sorted;
}

std::size_t SortRun::partCount() const {
    const unsigned threads = options_.threads != 0 ? options_.threads : std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    const std::uint64_t bySize = (identity_.size - mark_.bytes.size()) / std::max<std::uint64_t>(options_.partSizeAtLeast, 1);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(bySize, 1, threads));
}

template <class Reading>
bool SortRun::inPart(std::size_t index, Reading reading) {
    Part& part = parts_[index];
    try {
        part.failure = reading();
    } catch (const std::bad_alloc&) {
        part.failure = Failure{messages::notEnoughMemory(input_)};
    }
    return !part.failure;
}

bool SortRun::reportProgress(std::uint64_t bytesRead) {
    const double total = 2 * static_cast<double>(identity_.size);
    if (!services_.progress(total > 0 ? std::min(1.0, static_cast<double>(bytesRead) / total) : 0.0)) stopped_ = true;
    return !stopped_;
}

std::optional<Failure> SortRun::scanPass() {
    InputFile file;
    if (const std::error_code error = file.open(input_)) {
        if (error == SortError::notRegularFile) return Failure{messages::inputIsNotARegularFile(input_)};
        return Failure{messages::inputCannotBeOpened(input_, systemReason(error))};
    }
    if (const std::error_code error = file.identity(identity_)) return readFailure(error);
    if (auto failure = readMark(file)) return failure;
    std::vector<FilePart> ranges;
    if (const std::error_code error = splitIntoParts(file, mark_.bytes.size(), identity_.size, partCount(), encoding_, ranges)) {
        return readFailure(error);
    }
    for (const FilePart& range : ranges) parts_.emplace_back(range);

    std::optional<Failure> questionFailure;
    PartsInParallel parallel(parts_.size());
    const auto failed = parallel.run(
        [&](std::size_t index) { return inPart(index, [&] { return scanPart(file, index, parallel); }); },
        [&](const NoTabLine& line) {
            questionFailure = askAbout(file, line);
            return !questionFailure && !stopped_;
        },
        [&](std::uint64_t bytesRead) { return reportProgress(bytesRead); }, options_.progressEvery);
    if (failed) return parts_[*failed].failure;
    return questionFailure;
}

std::optional<Failure> SortRun::scanPart(InputFile& file, std::size_t index, PartsInParallel& parallel) {
    Part& part = parts_[index];
    LineReader reader(file, options_.readBlockSize, part.range.begin, part.range.end, encoding_);
    PiecedLine pieced(encoding_, kLineEndShown);
    const std::uint64_t longLine = RoundWriter::longLineBytes(options_.writeBufferSize, encoding_);
    LineSegment segment;
    std::uint64_t reported = part.range.begin;
    for (;;) {
        bool done = false;
        if (const std::error_code error = reader.next(segment, done)) return readFailure(error);
        if (done) break;
        if (!carryOn(parallel, index, reader, part.range.begin, reported)) return std::nullopt;
        std::uint64_t position = 0;
        std::uint64_t length = 0;
        if (segment.startsLine && segment.endsLine) {  // the usual case: the whole line at once
            position = tabPosition(segment.bytes, encoding_);
            length = segment.bytes.size();
            if (position == 0 && !parallel.ask(index, {segment.lineOffset, length, characterCount(segment.bytes, encoding_), 0})) {
                return std::nullopt;
            }
        } else {  // a line longer than a read block
            if (segment.startsLine) pieced.start();
            pieced.add(segment.bytes);
            if (!segment.endsLine) continue;
            position = pieced.tabPosition();
            length = pieced.length();
            if (position == 0 &&
                !parallel.ask(index, {segment.lineOffset, length, pieced.characters(), pieced.endExcerptStart()})) {
                return std::nullopt;
            }
        }
        if (length >= longLine) part.longLines.push_back({segment.lineOffset, position});
        part.counts.count(position, length + encoding_.lineEnd().size());
    }
    if (reader.bytesRead() != part.range.end) return readFailure(SortError::inputChanged);
    return std::nullopt;
}

std::optional<Failure> SortRun::readMark(InputFile& file) {
    char start[4];
    std::size_t got = 0;
    if (const std::error_code error = file.readAt(0, start, sizeof start, got)) return readFailure(error);
    mark_ = byteOrderMarkOf(std::string_view(start, got));
    if (mark_.names == ByteOrderMark::Names::Utf32) return Failure{messages::utf32NotSupported(input_)};
    if (const auto named = mark_.encoding()) encoding_ = *named;
    return std::nullopt;
}

std::optional<Failure> SortRun::askAbout(InputFile& file, const NoTabLine& line) {
    // A part may have been read after the file changed (while an earlier question was open, say),
    // and its line may not be the file's: no question about it then.
    FileIdentity now;
    if (const std::error_code error = file.identity(now)) return readFailure(error);
    if (!(now == identity_)) return readFailure(SortError::inputChanged);
    // Only what the question shows is read back: the beginning, and of a long line the end from a
    // character boundary.
    std::string beginning(std::min<std::uint64_t>(line.length, kLineShownWhole), '\0');
    std::string ending(line.length > kLineShownWhole ? line.length - line.endExcerptStart : 0, '\0');
    for (auto [offset, bytes] : {std::pair{line.offset, &beginning}, std::pair{line.offset + line.endExcerptStart, &ending}}) {
        std::size_t got = 0;
        if (const std::error_code error = file.readAt(offset, bytes->data(), bytes->size(), got)) return readFailure(error);
        if (got != bytes->size()) return readFailure(SortError::inputChanged);
    }
    const std::string shown = shownLine({beginning, ending, line.length, line.characters}, encoding_);
    if (services_.messageBox(messages::noTabQuestion(shown), kOkCancelQuestion) == kAnswerCancel) stopped_ = true;
    return std::nullopt;
}

std::optional<Failure> SortRun::outputPass() {
    InputFile file;
    if (const std::error_code error = file.open(input_)) {
        // No longer a regular file, it cannot be the one the first reading read.
        if (error == SortError::notRegularFile) return readFailure(SortError::inputChanged);
        return Failure{messages::inputCannotBeOpened(input_, systemReason(error))};
    }
    FileIdentity identity;
    if (const std::error_code error = file.identity(identity)) return readFailure(error);
    if (!(identity == identity_)) return readFailure(SortError::inputChanged);

    std::error_code error;
    if (std::filesystem::is_directory(output_, error)) return Failure{messages::outputIsFolder(output_)};
    // The input may be a link to the output name: replacing that file would replace the input.
    if (std::filesystem::exists(output_, error) && std::filesystem::equivalent(input_, output_, error)) {
        return Failure{messages::outputIsTheInput(output_)};
    }
    OutputFile output;
    if (const std::error_code error = output.create(output_, options_.unnamedTemporaryFiles)) {
        if (error == SortError::outputReadOnly) return Failure{messages::outputIsReadOnly(output_)};
        return Failure{messages::outputCannotBeCreated(output_, systemReason(error))};
    }
    if (const std::error_code error = output.writeAt(0, mark_.bytes.data(), mark_.bytes.size())) {
        return writeFailure(error);
    }

    TabPositionCounts total;
    std::deque<LongLine> longLines;
    for (Part& part : parts_) {
        total.add(part.counts);
        longLines.insert(longLines.end(), part.longLines.begin(), part.longLines.end());
        part.longLines.clear();
    }
    OutputLayout layout(total, mark_.bytes.size());
    const FilePart lines{mark_.bytes.size(), identity_.size};
    // The second reading goes at the pace of its one writing thread, which eight readers keep up with.
    const std::size_t readers = std::min<std::size_t>(parts_.size(), 8);
    PartsInParallel parallel(readers + 2);
    RoundWriter writer(file, output, layout, encoding_, longLines, lines, readers, options_.writeBufferSize,
                       options_.keptBackBytes, parallel);
    parallel.run(
        [&](std::size_t index) {
            writer.work(index);
            return true;
        },
        [](const NoTabLine&) { return true; },
        [&](std::uint64_t bytesRead) { return reportProgress(identity_.size + bytesRead); }, options_.progressEvery);
    if (const auto& failure = writer.failure()) {
        return failure->writing ? writeFailure(failure->error) : readFailure(failure->error);
    }
    if (stopped_) return std::nullopt;
    if (!layout.complete()) return readFailure(SortError::inputChanged);

    if (const std::error_code error = file.identity(identity)) return readFailure(error);
    if (!(identity == identity_)) return readFailure(SortError::inputChanged);
    file.close();
    if (!services_.progress(1.0)) {  // the last moment to stop: the old output is still in place
        stopped_ = true;
        return std::nullopt;
    }
    if (const std::error_code error = output.commit()) {
        if (output.oldOutputDamaged()) return Failure{messages::outputDamaged(output_, systemReason(error))};
        return Failure{messages::outputCannotBeWritten(output_, systemReason(error))};
    }
    return std::nullopt;
}

}  // namespace

SortOutcome runSortCommand(const std::filesystem::path& fileName, SortServices& services, const SortOptions& options) {
    if (fileName.empty()) {
        services.messageBox(messages::chooseFileFirst(), kOkOnly);
        return SortOutcome::NoFileChosen;
    }
    return SortRun(fileName, services, options).run();
}

std::filesystem::path outputNameFor(const std::filesystem::path& inputName) {
    using String = std::filesystem::path::string_type;
    const String& name = inputName.native();
    const auto dot = name.rfind(static_cast<String::value_type>('.'));
    std::filesystem::path output(dot == String::npos ? name : name.substr(0, dot));
    output += "_sorted.txt";
    return output;
}

}  // namespace sorting
