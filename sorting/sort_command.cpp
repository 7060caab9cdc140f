#include "sort_command.h"

#include "failure_messages.h"
#include "files.h"
#include "platform/page_buffer.h"
#include "platform/system_files.h"
#include "findings/findings.h"
#include "first_reading/first_reading.h"
#include "input_text.h"
#include "messages.h"
#include "second_reading/output_layout.h"
#include "second_reading/second_reading.h"
#include "sort_error.h"
#include "step.h"
#include "threads/thread_team.h"
#include "unchanged_input.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

namespace sorting {

namespace {

// One run of the command: the check, the first reading, the layout, the second reading, the commit.
// Owns the input's opening of the moment, what frames its lines, and what the window threw.
// Invariant: one opening of the input at a time, and no call to the window once it threw.
class SortRun {
public:
    SortRun(const std::filesystem::path& input, SortServices& services, const SortOptions& options)
        : input_(input), output_(outputNameFor(input)), services_(services), settings_(options),
          failures_(input_, output_), encoding_(services.textEncoding()) {
        if (settings_.threads == 0) settings_.threads = allowedProcessors();
    }

    SortOutcome run();

private:
    // `opened`: how the first opening of the input went.
    Step sort(std::error_code opened);
    Step checkInput(std::error_code opened);
    Step readInputText();
    // Made before the first question, so that an output that cannot be made is told before anything is asked.
    Step createOutput(OutputFile& output);
    Step firstReading(Findings& findings);
    // Each reading opens the input afresh; the second must find the file the first read.
    Step openAgain();
    Step secondReading(OutputFile& output, Findings& findings);
    Step commit(OutputFile& output);
    bool ask(const std::string& shown);
    Step checkUnchanged();
    // Runs a step on the calling thread: what it throws is told as a failure in `doing`.
    template <class Work>
    Step failingAs(Doing doing, Work work);
    // Calls the window, and keeps what it throws: that stops the sort as Cancel does, and is thrown
    // again from sort() once every thread is gone, as it is the window's own.
    template <class Call>
    bool callWindow(Call call);
    // The share of the input read so far, across both readings; false when the user stopped.
    bool reportProgress(std::uint64_t bytesRead);

    const std::filesystem::path& input_;
    const std::filesystem::path output_;
    SortServices& services_;
    SortOptions settings_;  // the options, with the threads there are when none were given
    const FailureMessages failures_;
    TextEncoding encoding_;  // the system's, unless a byte-order mark names another
    std::unique_ptr<InputFile> file_;  // the reading's own opening of the input
    FileIdentity identity_;            // the input's, as the first reading found it
    InputText text_;                   // the mark, the file's lines, and a half character after them
    std::exception_ptr windowThrew_;
};

SortOutcome SortRun::run() {
    Step step = Step::done();
    try {
        // Looking the name up is the first opening of the input.
        std::error_code opened;
        step = failingAs(Doing::Reading, [&] {
            file_ = services_.newInputFile();
            opened = file_->open(input_);
            return Step::done();
        });
        if (step.isDone() && opened == SortError::inputNotFound) {
            services_.messageBox(messages::inputDoesNotExist(input_), kOkOnly);
            return SortOutcome::InputMissing;
        }
        if (step.isDone()) step = sort(opened);
    } catch (const std::bad_alloc&) {
        step = Step::failed(messages::notEnoughMemory(input_));
    }
    if (step.isStopped()) return SortOutcome::Stopped;
    if (step.isFailed()) {
        services_.messageBox(step.message(), kOkOnly);
        return SortOutcome::Failed;
    }
    services_.messageBox(messages::sortedAndSaved(output_), kOkOnly);
    services_.endProgram();
    return SortOutcome::Sorted;
}

Step SortRun::sort(std::error_code opened) {
    const std::unique_ptr<OutputFile> output = services_.newOutputFile();
    Findings findings;
    Step step = failingAs(Doing::Reading, [&] { return checkInput(opened); });
    if (step.isDone()) step = failingAs(Doing::Writing, [&] { return createOutput(*output); });
    if (step.isDone()) step = failingAs(Doing::Reading, [&] { return firstReading(findings); });
    if (step.isDone()) step = failingAs(Doing::Reading, [&] { return openAgain(); });
    if (step.isDone()) step = failingAs(Doing::Writing, [&] { return secondReading(*output, findings); });
    if (step.isDone()) step = failingAs(Doing::Writing, [&] { return commit(*output); });
    if (windowThrew_) std::rethrow_exception(windowThrew_);
    return step;
}

template <class Work>
Step SortRun::failingAs(Doing doing, Work work) {
    try {
        return work();
    } catch (...) {
        return failures_.of(Failure::caught(doing));
    }
}

template <class Call>
bool SortRun::callWindow(Call call) {
    if (windowThrew_) return false;
    try {
        return call();
    } catch (...) {
        windowThrew_ = std::current_exception();
        return false;
    }
}

Step SortRun::checkInput(std::error_code opened) {
    if (opened == SortError::inputIsFolder) return Step::failed(messages::inputIsFolder(input_));
    if (opened == SortError::notRegularFile) return Step::failed(messages::inputIsNotARegularFile(input_));
    if (opened) return Step::failed(messages::inputCannotBeOpened(input_, opened.message()));
    if (const std::error_code error = file_->identity(identity_)) return failures_.reading(error);
    return readInputText();
}

Step SortRun::readInputText() {
    if (const std::error_code error = sorting::readInputText(*file_, identity_.size, text_)) return failures_.reading(error);
    if (text_.mark.names == ByteOrderMark::Names::Utf32) return Step::failed(messages::utf32NotSupported(input_));
    if (const auto named = text_.mark.encoding()) encoding_ = *named;
    return Step::done();
}

Step SortRun::createOutput(OutputFile& output) {
    if (const std::error_code error = output.create(output_, identity_)) {
        if (error == SortError::outputIsFolder) return Step::failed(messages::outputIsFolder(output_));
        if (error == SortError::outputIsTheInput) return Step::failed(messages::outputIsTheInput(output_));
        if (error == SortError::outputNotRegularFile) return Step::failed(messages::outputIsNotARegularFile(output_));
        if (error == SortError::outputReadOnly) return Step::failed(messages::outputIsReadOnly(output_));
        return Step::failed(messages::outputCannotBeCreated(output_, error.message()));
    }
    if (const std::error_code error = output.writeAt(0, text_.mark.bytes.data(), text_.mark.bytes.size())) {
        return failures_.writing(error);
    }
    return Step::done();
}

Step SortRun::firstReading(Findings& findings) {
    FirstReading reading(*file_, identity_, encoding_, text_.lines, settings_, failures_);
    return reading.run({[this](const std::string& shown) { return ask(shown); },
                        [this](std::uint64_t bytesRead) { return callWindow([&] { return reportProgress(bytesRead); }); }},
                       findings);
}

Step SortRun::openAgain() {
    file_.reset();
    file_ = services_.newInputFile();
    if (const std::error_code error = file_->open(input_)) {
        // No longer a regular file, it cannot be the one the first reading read.
        if (error == SortError::notRegularFile || error == SortError::inputIsFolder) {
            return failures_.reading(SortError::inputChanged);
        }
        return Step::failed(messages::inputCannotBeOpened(input_, error.message()));
    }
    return checkUnchanged();
}

bool SortRun::ask(const std::string& shown) {
    return callWindow([&] { return services_.messageBox(messages::noTabQuestion(shown), kOkCancelQuestion) != kAnswerCancel; });
}

// The input must still be the file the first reading read.
Step SortRun::checkUnchanged() {
    if (const std::error_code error = checkInputUnchanged(*file_, identity_)) return failures_.reading(error);
    return Step::done();
}

Step SortRun::secondReading(OutputFile& output, Findings& findings) {
    OutputLayout layout(findings.counts, text_.mark.bytes.size());  // takes the counts: it holds all the second reading needs of them
    const std::string& half = text_.halfCharacter;
    if (const std::error_code error = output.reserve(layout.end() + half.size())) return failures_.writing(error);
    giveBackFreedMemory();  // the first reading's, before the second takes its own
    SecondReading reading(*file_, identity_, output, layout, encoding_, findings.longLines, text_.lines, settings_, failures_);
    SORT_TRY(reading.run(
        [this](std::uint64_t bytesRead) { return callWindow([&] { return reportProgress(identity_.size + bytesRead); }); }));
    if (const std::error_code error = output.writeAt(layout.end(), half.data(), half.size())) return failures_.writing(error);
    return Step::done();
}

Step SortRun::commit(OutputFile& output) {
    file_->close();
    // The last moment to stop: the old output is still in place.
    if (!callWindow([&] { return services_.progress(1.0); })) return Step::stopped();
    if (const std::error_code error = output.commit()) {
        if (output.oldOutputDamaged()) return Step::failed(messages::outputDamaged(output_, error.message()));
        return Step::failed(messages::outputCannotBeWritten(output_, error.message()));
    }
    return Step::done();
}

bool SortRun::reportProgress(std::uint64_t bytesRead) {
    // Each reading reads the file once at most; one byte more keeps the whole, at which a progress
    // window closes, for the commit alone.
    const double total = 2 * static_cast<double>(identity_.size) + 1;
    return services_.progress(static_cast<double>(bytesRead) / total);
}

}  // namespace

std::unique_ptr<InputFile> SortServices::newInputFile() { return newSystemInputFile(); }

std::unique_ptr<OutputFile> SortServices::newOutputFile() { return newSystemOutputFile(); }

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
