#include "sort_command.h"

#include "byte_order_mark.h"
#include "file_io.h"
#include "line_reader.h"
#include "messages.h"
#include "output_layout.h"
#include "pieced_line.h"
#include "scatter_writer.h"
#include "shown_line.h"
#include "sort_error.h"
#include "tab_position_log.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <new>
#include <optional>

namespace sorting {

namespace {

// What a step that could not finish shows the user.
struct Failure {
    std::string text;
};

// What the first reading learns: the size of every tab position's region, the tab positions of
// the lines in file order as far as the log holds them, and past that, for lines too long to show
// their first TAB in their first block, their tab positions too.
struct Scan {
    explicit Scan(std::size_t logBytes) : log(logBytes) {}
    OutputLayout layout;
    TabPositionLog log;
    std::deque<std::uint64_t> lateTabPositions;
    FileIdentity identity;
};

// Tells the services how far the sort has come, a few dozen times a second at most: the share of
// the input read so far, across both readings.
class ProgressReport {
public:
    ProgressReport(SortServices& services, std::uint64_t inputSize, std::chrono::milliseconds every)
        : services_(services), total_(2 * static_cast<double>(inputSize)), every_(every) {}

    // False once the user has stopped the sort.
    bool at(std::uint64_t bytesRead) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < every_) return true;
        last_ = now;
        return services_.progress(total_ > 0 ? std::min(1.0, static_cast<double>(bytesRead) / total_) : 0.0);
    }
    bool whole() { return services_.progress(1.0); }

private:
    SortServices& services_;
    double total_;
    std::chrono::milliseconds every_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class SortRun {
public:
    SortRun(const std::filesystem::path& input, SortServices& services, const SortOptions& options)
        : input_(input), output_(outputNameFor(input)), services_(services), options_(options),
          encoding_(services.textEncoding()), scan_(options.tabPositionLogSize) {}

    SortOutcome run();

private:
    std::optional<Failure> readMark(InputFile& file);
    std::optional<Failure> scanPass();
    std::optional<Failure> outputPass();
    std::optional<Failure> askAboutPiecedLine(InputFile& file, std::uint64_t lineOffset, PiecedLine& line);
    void askAboutLine(const std::string& shown);
    // Reports the reading's progress once a block has been read; false when the user stopped.
    // Called for every line, so the clock is looked at only for a new block.
    bool carryOn(const LineReader& reader, std::uint64_t readingsBefore, std::uint64_t& reported) {
        return reader.bytesRead() == reported || reportProgress(reader, readingsBefore, reported);
    }
    bool reportProgress(const LineReader& reader, std::uint64_t readingsBefore, std::uint64_t& reported);

    Failure readFailure(std::error_code error) const {
        if (error == SortError::inputChanged) return {messages::inputChanged(input_)};
        return {messages::inputCannotBeRead(input_, systemReason(error))};
    }

    const std::filesystem::path& input_;
    const std::filesystem::path output_;
    SortServices& services_;
    const SortOptions& options_;
    TextEncoding encoding_;  // the system's, unless a byte-order mark names another
    ByteOrderMark mark_;
    Scan scan_;
    std::optional<ProgressReport> progress_;
    bool stopped_ = false;  // Cancel at a question or in the progress window
};

SortOutcome SortRun::run() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(input_, error)) {
        services_.messageBox(messages::inputDoesNotExist(input_), kOkOnly);
        return SortOutcome::InputMissing;
    }
    std::optional<Failure> failure;
    try {
        failure = scanPass();
        if (!failure && !stopped_) failure = outputPass();
        if (!failure && stopped_) return SortOutcome::Stopped;
    } catch (const std::bad_alloc&) {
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

bool SortRun::reportProgress(const LineReader& reader, std::uint64_t readingsBefore, std::uint64_t& reported) {
    reported = reader.bytesRead();
    if (!progress_->at(readingsBefore + reported)) stopped_ = true;
    return !stopped_;
}

std::optional<Failure> SortRun::scanPass() {
    InputFile file;
    if (const std::error_code error = file.open(input_)) return Failure{messages::inputCannotBeOpened(input_, systemReason(error))};
    if (const std::error_code error = file.identity(scan_.identity)) return readFailure(error);
    if (auto failure = readMark(file)) return failure;
    progress_.emplace(services_, scan_.identity.size, options_.progressEvery);

    LineReader reader(file, options_.readBlockSize, mark_.bytes.size(), encoding_);
    PiecedLine pieced(encoding_, kLineEndShown);
    LineSegment segment;
    std::uint64_t reported = 0;
    for (;;) {
        bool done = false;
        if (const std::error_code error = reader.next(segment, done)) return readFailure(error);
        if (done) break;
        if (!carryOn(reader, 0, reported)) return std::nullopt;
        std::uint64_t position = 0;
        std::uint64_t length = 0;
        bool knownFromFirstSegment = true;
        if (segment.startsLine && segment.endsLine) {  // the usual case: the whole line at once
            position = tabPosition(segment.bytes, encoding_);
            length = segment.bytes.size();
            if (position == 0) {
                const LineExcerpt line{segment.bytes, segment.bytes, length, characterCount(segment.bytes, encoding_)};
                askAboutLine(shownLine(line, encoding_));
            }
        } else {  // a line longer than a read block
            if (segment.startsLine) pieced.start();
            pieced.add(segment.bytes);
            if (!segment.endsLine) continue;
            position = pieced.tabPosition();
            length = pieced.length();
            knownFromFirstSegment = pieced.tabInFirstPiece();
            if (position == 0) {
                if (auto failure = askAboutPiecedLine(file, segment.lineOffset, pieced)) return failure;
            }
        }
        if (stopped_) return std::nullopt;
        if (!scan_.log.append(position) && !knownFromFirstSegment) scan_.lateTabPositions.push_back(position);
        scan_.layout.count(position, length + encoding_.lineEnd().size());
    }
    if (reader.bytesRead() != scan_.identity.size) return readFailure(SortError::inputChanged);
    scan_.layout.layOut(mark_.bytes.size());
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

std::optional<Failure> SortRun::askAboutPiecedLine(InputFile& file, std::uint64_t lineOffset, PiecedLine& line) {
    // Only what the question shows is read back: the beginning, and the end from a character boundary.
    const std::uint64_t length = line.length();
    std::string beginning(std::min<std::uint64_t>(length, kLineShownWhole), '\0');
    std::string ending(length - line.endExcerptStart(), '\0');
    for (auto [offset, bytes] : {std::pair{lineOffset, &beginning}, std::pair{lineOffset + line.endExcerptStart(), &ending}}) {
        std::size_t got = 0;
        if (const std::error_code error = file.readAt(offset, bytes->data(), bytes->size(), got)) return readFailure(error);
        if (got != bytes->size()) return readFailure(SortError::inputChanged);
    }
    askAboutLine(shownLine({beginning, ending, length, line.characters()}, encoding_));
    return std::nullopt;
}

void SortRun::askAboutLine(const std::string& shown) {
    const int answer = services_.messageBox(messages::noTabQuestion(shown), kOkCancelQuestion);
    if (answer == kAnswerCancel) stopped_ = true;
}

std::optional<Failure> SortRun::outputPass() {
    InputFile file;
    if (const std::error_code error = file.open(input_)) return Failure{messages::inputCannotBeOpened(input_, systemReason(error))};
    FileIdentity identity;
    if (const std::error_code error = file.identity(identity)) return readFailure(error);
    if (!(identity == scan_.identity)) return readFailure(SortError::inputChanged);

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
    auto writeFailure = [&](std::error_code error) {
        if (error == SortError::inputChanged) return Failure{messages::inputChanged(input_)};
        return Failure{messages::outputCannotBeWritten(output_, systemReason(error))};
    };

    OutputLayout& layout = scan_.layout;
    if (const std::error_code error = output.writeAt(0, mark_.bytes.data(), mark_.bytes.size())) {
        return writeFailure(error);
    }
    ScatterWriter writer(output, layout, options_.writeBufferSize, encoding_.lineEnd());
    LineReader reader(file, options_.readBlockSize, mark_.bytes.size(), encoding_);
    LineSegment segment;
    std::uint32_t slot = OutputLayout::kNoSlot;
    std::uint64_t reported = 0;
    for (;;) {
        bool done = false;
        if (const std::error_code error = reader.next(segment, done)) return readFailure(error);
        if (done) break;
        if (!carryOn(reader, scan_.identity.size, reported)) return std::nullopt;
        if (segment.startsLine) {
            std::uint64_t position = 0;
            if (!scan_.log.next(position)) {
                position = tabPosition(segment.bytes, encoding_);
                if (position == 0 && !segment.endsLine) {
                    if (scan_.lateTabPositions.empty()) return readFailure(SortError::inputChanged);
                    position = scan_.lateTabPositions.front();
                    scan_.lateTabPositions.pop_front();
                }
            }
            slot = layout.slotFor(position);
            if (slot == OutputLayout::kNoSlot) return readFailure(SortError::inputChanged);
        }
        if (const std::error_code error = writer.append(slot, segment.bytes, segment.endsLine)) {
            return writeFailure(error);
        }
    }
    if (const std::error_code error = writer.flush()) return writeFailure(error);
    if (const std::error_code error = file.identity(identity)) return readFailure(error);
    if (!(identity == scan_.identity) || reader.bytesRead() != identity.size || !layout.complete() ||
        !scan_.lateTabPositions.empty()) {
        return readFailure(SortError::inputChanged);
    }
    file.close();
    if (!progress_->whole()) {  // the last moment to stop: the old output is still in place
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
