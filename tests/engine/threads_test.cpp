// The threads the sort runs on: the system may refuse any of them, and a call to the window may
// throw while they run. Whatever happens, the user sees the same sorted file or a clear message,
// the sort never hangs, and nothing is left in the folder.

#include "literal_model.h"
#include "sort_table.h"
#include "watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#endif

using namespace testing_support;
using sorting::kAnswerOk;

namespace {

// A glossary of many lengths, in many parts and rounds, with lines without a TAB among them.
struct Glossary : GlossaryWithQuestions {
    std::string sorted;
};

Glossary glossaryInManyPieces() {
    Glossary glossary{glossaryWithQuestions(500, 150, 37, false), {}};
    glossary.sorted = modelSort(glossary.bytes, ModelEncoding::Utf8, {}).output;
    return glossary;
}

sorting::SortOptions inParts(unsigned threads) {
    sorting::SortOptions options;
    options.threads = threads;
    options.partSizeAtLeast = 1;
    options.readBlockSize = 64;
    options.roundSize = 1024;
    options.keptBackBytes = 64 << 10;
    options.progressEvery = std::chrono::milliseconds(0);
    return options;
}

// How many threads a whole sort starts when none is refused.
unsigned threadStarts(const Glossary& glossary, sorting::SortOptions options) {
    auto starts = std::make_shared<std::atomic<unsigned>>(0);
    options.refuseThreadStart = [starts] {
        ++*starts;
        return false;
    };
    const TemporaryFolder folder;
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::runSortCommand(folder.write("glossary.txt", glossary.bytes), services, options);
    return *starts;
}

// A folder that a failed sort must leave as it was: the glossary, and the file an earlier sort saved.
struct FolderOfAFailedSort {
    explicit FolderOfAFailedSort(std::string bytes)
        : bytes(std::move(bytes)), input(folder.write("glossary.txt", this->bytes)),
          output(folder.write("glossary_sorted.txt", "the earlier sorted file\r\n")) {}
    void expectAsItWas() const {
        EXPECT_EQ(readBytes(input), bytes);
        EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    }

    const TemporaryFolder folder;
    const std::string bytes;
    const std::filesystem::path input;
    const std::filesystem::path output;
};

}  // namespace

TEST(RefusedThreads, EveryStartRefusedInTurnStillGivesTheSameFile) {
    // The system may refuse any one thread (a nearly used-up thread limit), or every thread from
    // one on: the sort goes on with those it has, the calling thread at the least.
    const Glossary glossary = glossaryInManyPieces();
    for (const unsigned threads : {2u, 3u, 8u}) {
        const unsigned starts = threadStarts(glossary, inParts(threads));
        ASSERT_GT(starts, 0u);
        for (unsigned refused = 1; refused <= starts; ++refused) {
            for (const bool andEveryLater : {false, true}) {
                const std::string what = std::to_string(threads) + " threads, start " + std::to_string(refused) + " of " +
                                         std::to_string(starts) + " refused" + (andEveryLater ? " and every later one" : "");
                SCOPED_TRACE(what);
                const Watchdog watchdog(what);
                sorting::SortOptions options = inParts(threads);
                auto count = std::make_shared<unsigned>(0);
                options.refuseThreadStart = [count, refused, andEveryLater] {
                    ++*count;
                    return *count == refused || (andEveryLater && *count > refused);
                };
                expectSortShows(glossary.bytes, sorting::TextEncoding::utf8(), {}, glossary.withoutTab, glossary.sorted,
                                options);
                if (HasFailure()) return;
            }
        }
    }
}

TEST(RefusedThreads, OneThreadRunsEveryRoleOnTheCallingThread) {
    // As where there are no threads at all: nothing may be started, and the file is the same.
    const Glossary glossary = glossaryInManyPieces();
    sorting::SortOptions options = inParts(1);
    options.refuseThreadStart = [] {
        ADD_FAILURE() << "a thread was started";
        return true;
    };
    expectSortShows(glossary.bytes, sorting::TextEncoding::utf8(), {}, glossary.withoutTab, glossary.sorted, options);
}

namespace {

// Throws from the window's calls at a chosen moment, as a toolkit that runs out of memory might.
class ThrowingServices : public ScriptedServices {
public:
    enum class When { AtAQuestion, InTheFirstReading, InTheSecondReading };
    explicit ThrowingServices(When when) : ScriptedServices(sorting::TextEncoding::utf8()), when_(when) {}
    int messageBox(const std::string& text, int style) override {
        if (when_ == When::AtAQuestion && style == sorting::kOkCancelQuestion) throw std::runtime_error("from the window");
        return ScriptedServices::messageBox(text, style);
    }
    bool progress(double share) override {
        if (when_ == When::InTheFirstReading && share < 0.5) throw std::runtime_error("from the window");
        if (when_ == When::InTheSecondReading && share > 0.6 && share < 1) throw std::runtime_error("from the window");
        return true;
    }

private:
    When when_;
};

struct ThrowCase {
    const char* name;
    ThrowingServices::When when;
    unsigned threads;
    // The glossary doubled this many times: a report of the first reading must come while its parts
    // are read side by side, so that reading must last a while; the other calls come soon enough.
    unsigned doublings;
};

void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.name; }

class ThrowingWindow : public ::testing::TestWithParam<ThrowCase> {};

}  // namespace

TEST_P(ThrowingWindow, StopsEveryThreadAndLeavesTheFilesAsTheyWere) {
    // Large enough, in small blocks, for each reading to report its progress several times.
    Glossary glossary = glossaryInManyPieces();
    for (unsigned copy = 0; copy < GetParam().doublings; ++copy) glossary.bytes += glossary.bytes;
    const FolderOfAFailedSort folder(glossary.bytes);
    ThrowingServices services(GetParam().when);
    const Watchdog watchdog(GetParam().name);
    sorting::SortOptions options = inParts(GetParam().threads);
    options.readBlockSize = 16;
    EXPECT_THROW(sorting::runSortCommand(folder.input, services, options), std::runtime_error);
    folder.expectAsItWas();
    EXPECT_EQ(services.endings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ThrowingWindow,
    ::testing::Values(ThrowCase{"AtAQuestionOnManyThreads", ThrowingServices::When::AtAQuestion, 4, 3},
                      ThrowCase{"AtAQuestionOnOneThread", ThrowingServices::When::AtAQuestion, 1, 3},
                      ThrowCase{"InTheFirstReadingOnManyThreads", ThrowingServices::When::InTheFirstReading, 4, 7},
                      ThrowCase{"InTheSecondReadingOnManyThreads", ThrowingServices::When::InTheSecondReading, 4, 3},
                      ThrowCase{"InTheSecondReadingOnOneThread", ThrowingServices::When::InTheSecondReading, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A platform's own error for a read that fails, in a category of its own whose message() is the
// reason the user is told.
class BadSectorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "bad sector"; }
    std::string message(int) const override { return "a part of the disk cannot be read"; }
};
const BadSectorCategory kBadSectors;
const std::error_code kBadSector{1, kBadSectors};

// The system's input file, whose reads a test may take over.
class SystemInput : public sorting::InputFile {
public:
    std::error_code open(const std::filesystem::path& name) override { return file_->open(name); }
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        return file_->readAt(offset, buffer, size, got);
    }
    std::error_code identity(sorting::FileIdentity& out) const override { return file_->identity(out); }
    void close() override { file_->close(); }

private:
    const std::unique_ptr<sorting::InputFile> file_ = sorting::newSystemInputFile();
};

// The system's input file, whose reads fail from an offset on in one of its openings, as a disk
// with a bad sector or a network drive that goes away would.
class FailingInput : public SystemInput {
public:
    FailingInput(std::uint64_t failFrom, bool fails) : failFrom_(failFrom), fails_(fails) {}
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        if (fails_ && offset + size > failFrom_) {
            got = 0;
            return kBadSector;
        }
        return SystemInput::readAt(offset, buffer, size, got);
    }

private:
    std::uint64_t failFrom_;
    bool fails_;
};

class FailingReadServices : public ScriptedServices {
public:
    FailingReadServices(std::uint64_t failFrom, int failingOpening)
        : ScriptedServices(sorting::TextEncoding::utf8()), failFrom_(failFrom), failingOpening_(failingOpening) {}
    std::unique_ptr<sorting::InputFile> newInputFile() override {
        return std::make_unique<FailingInput>(failFrom_, ++openings_ == failingOpening_);
    }

private:
    std::uint64_t failFrom_;
    int failingOpening_;
    int openings_ = 0;
};

}  // namespace

TEST(ReadFailures, AReadThatFailsInEitherReadingIsReportedWithNothingChanged) {
    const Glossary glossary = glossaryInManyPieces();
    for (const int opening : {1, 2}) {
        for (const unsigned threads : {1u, 4u}) {
            for (const std::uint64_t failFrom : {std::uint64_t{0}, std::uint64_t{glossary.bytes.size() / 2}}) {
                const std::string what = std::string(opening == 1 ? "first" : "second") + " reading, " +
                                         std::to_string(threads) + " threads, failing from byte " + std::to_string(failFrom);
                SCOPED_TRACE(what);
                const Watchdog watchdog(what);
                const FolderOfAFailedSort folder(glossary.bytes);
                FailingReadServices services(failFrom, opening);
                EXPECT_EQ(sorting::runSortCommand(folder.input, services, inParts(threads)), sorting::SortOutcome::Failed);
                ASSERT_FALSE(services.shown.empty());
                EXPECT_EQ(services.shown.back(),
                          (ShownMessage{sorting::kOkOnly, shownName(folder.input) +
                                                              "\r\ncould not be read: a part of the disk cannot be read."
                                                              "\r\nNothing was saved, and no file was changed."}));
                folder.expectAsItWas();
                EXPECT_EQ(services.endings, 0);
            }
        }
    }
}

namespace {


// The system's output file, whose writes a test may take over.
class SystemOutput : public sorting::OutputFile {
public:
    std::error_code create(const std::filesystem::path& finalName, const sorting::FileIdentity& input) override {
        return file_->create(finalName, input);
    }
    std::error_code reserve(std::uint64_t size) override { return file_->reserve(size); }
    std::error_code writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        return file_->writeAt(offset, data, size);
    }
    std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) override {
        return file_->writeAt(offset, pieces, count);
    }
    void startWritingOut(std::uint64_t offset, std::uint64_t size) override { file_->startWritingOut(offset, size); }
    std::error_code commit() override { return file_->commit(); }
    bool oldOutputDamaged() const override { return file_->oldOutputDamaged(); }
    void discard() override { file_->discard(); }

private:
    const std::unique_ptr<sorting::OutputFile> file_ = sorting::newSystemOutputFile();
};

// The threads this process runs now, as the system counts them.
unsigned processThreads() {
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    unsigned count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return static_cast<unsigned>(std::stoul(line.substr(8)));
    }
    return 0;
#endif
}

// The most threads a sort runs at once, the calling one included, seen at every thread start
// (asked for just before it) and once the calling thread goes on after starting them.
class ThreadCount {
public:
    explicit ThreadCount(unsigned limit) : before_(processThreads()), limit_(limit) {}
    // `starting`: one more is about to start.
    void look(unsigned starting) {
        unsigned running = runningBeside() + 1 + starting;
        // A thread that has just ended may still be counted for a moment: a count above the limit
        // is taken again until it settles.
        for (int again = 0; running > limit_ && again < 500; ++again) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            running = runningBeside() + 1 + starting;
        }
        most_ = std::max(most_, running);
    }
    unsigned most() const { return most_; }

private:
    unsigned runningBeside() const {
        const unsigned now = processThreads();
        return now > before_ ? now - before_ : 0;
    }
    const unsigned before_;  // the test's own, the calling thread among them
    const unsigned limit_;
    unsigned most_ = 1;
};

// Holds the reads of the threads a reading starts until the calling thread goes on with work of
// its own, which it does once it has started them all: so none of them has finished when the
// next starts, and each start sees all that run. (At most a few seconds, should that not come.)
class HeldReads {
public:
    void startsBegin() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    // True when this ends the holding.
    bool callingThreadWorks() {
        {
            const std::lock_guard lock(mutex_);
            if (open_) return false;
            open_ = true;
        }
        opened_.notify_all();
        return true;
    }
    void waitOnStartedThread() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};

// The calling thread's work after a start: all the threads just started run, held.
void callingThreadWorks(HeldReads& held, ThreadCount& count) {
    if (held.callingThreadWorks()) count.look(0);
}

class HeldInput : public SystemInput {
public:
    HeldInput(ThreadCount& count, HeldReads& held)
        : count_(count), held_(held), callingThread_(std::this_thread::get_id()) {}
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        if (std::this_thread::get_id() == callingThread_) {
            callingThreadWorks(held_, count_);
        } else {
            held_.waitOnStartedThread();
        }
        return SystemInput::readAt(offset, buffer, size, got);
    }

private:
    ThreadCount& count_;
    HeldReads& held_;
    const std::thread::id callingThread_;
};

class CountingServices : public ScriptedServices {
public:
    CountingServices(ThreadCount& count, HeldReads& held)
        : ScriptedServices(sorting::TextEncoding::utf8()), count_(count), held_(held) {}
    bool progress(double) override {
        callingThreadWorks(held_, count_);
        return true;
    }
    std::unique_ptr<sorting::InputFile> newInputFile() override { return std::make_unique<HeldInput>(count_, held_); }

private:
    ThreadCount& count_;
    HeldReads& held_;
};

struct ThreadLimit {
    unsigned threads;
};

void PrintTo(const ThreadLimit& limit, std::ostream* out) { *out << limit.threads << " threads"; }

class ThreadsAtMost : public ::testing::TestWithParam<ThreadLimit> {};

}  // namespace

TEST_P(ThreadsAtMost, NeverRunMoreAtOnceThanTheOptionAllows) {
    // `threads` counts the calling thread too, in both readings, however many parts and rounds the
    // file makes.
    const unsigned threads = GetParam().threads;
    const Glossary glossary = glossaryInManyPieces();
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", glossary.bytes);
    const Watchdog watchdog(std::to_string(threads) + " threads");
    ThreadCount count(threads);
    HeldReads held;
    CountingServices services(count, held);
    sorting::SortOptions options = inParts(threads);
    unsigned starts = 0;
    options.refuseThreadStart = [&] {
        ++starts;
        held.startsBegin();
        count.look(1);
        return false;
    };
    EXPECT_EQ(sorting::runSortCommand(input, services, options), sorting::SortOutcome::Sorted);
    EXPECT_EQ(readBytes(folder.path() / "glossary_sorted.txt"), glossary.sorted);
    EXPECT_LE(count.most(), threads);
    // That the count sees them at all: from three on, a reading's second start finds its first
    // thread running.
    if (threads >= 3) {
        EXPECT_GE(count.most(), 3u) << "the count saw none of the " << starts << " threads started";
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ThreadsAtMost,
                         ::testing::Values(ThreadLimit{1}, ThreadLimit{2}, ThreadLimit{3}, ThreadLimit{4}, ThreadLimit{5},
                                           ThreadLimit{8}),
                         [](const auto& info) { return std::to_string(info.param.threads) + "Threads"; });

namespace {

// What a platform's file throws, as one whose own calls throw might.
enum class Thrown { Error, OutOfMemory, NoStandardException };

[[noreturn]] void throwAs(Thrown thrown, const char* what) {
    switch (thrown) {
        case Thrown::Error: throw std::runtime_error(what);
        case Thrown::OutOfMemory: throw std::bad_alloc();
        case Thrown::NoStandardException: throw 42;
    }
    throw 0;
}

// Where the throw comes from: a read that reaches the file's first byte or its middle one, in the
// given opening of the input (1 for the first reading, 2 for the second), or a write of the sorted
// lines (opening 0). With more than one thread only a thread the sort started throws, not the
// calling one.
struct FileThrow {
    int opening;
    bool atTheStart;
    Thrown thrown;
    const char* what;
};

bool throwsHere(std::thread::id opener, unsigned threads) { return threads == 1 || std::this_thread::get_id() != opener; }

class ThrowingInput : public SystemInput {
public:
    ThrowingInput(std::uint64_t byte, const FileThrow& where, bool throws, unsigned threads)
        : byte_(byte), where_(where), throws_(throws), threads_(threads), opener_(std::this_thread::get_id()) {}
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        if (throws_ && offset <= byte_ && offset + size > byte_ && throwsHere(opener_, threads_)) {
            throwAs(where_.thrown, where_.what);
        }
        return SystemInput::readAt(offset, buffer, size, got);
    }

private:
    const std::uint64_t byte_;
    const FileThrow where_;
    const bool throws_;
    const unsigned threads_;
    const std::thread::id opener_;
};

class ThrowingOutput : public SystemOutput {
public:
    ThrowingOutput(const FileThrow& where, unsigned threads)
        : where_(where), threads_(threads), opener_(std::this_thread::get_id()) {}
    using SystemOutput::writeAt;
    std::error_code writeAt(std::uint64_t offset, const std::string_view* pieces, std::size_t count) override {
        if (throwsHere(opener_, threads_)) throwAs(where_.thrown, where_.what);
        return SystemOutput::writeAt(offset, pieces, count);
    }

private:
    const FileThrow where_;
    const unsigned threads_;
    const std::thread::id opener_;
};

class ThrowingFileServices : public ScriptedServices {
public:
    ThrowingFileServices(std::uint64_t size, const FileThrow& where, unsigned threads)
        : ScriptedServices(sorting::TextEncoding::utf8()), byte_(where.atTheStart ? 0 : size / 2), where_(where),
          threads_(threads) {}
    std::unique_ptr<sorting::InputFile> newInputFile() override {
        return std::make_unique<ThrowingInput>(byte_, where_, ++openings_ == where_.opening, threads_);
    }
    std::unique_ptr<sorting::OutputFile> newOutputFile() override {
        if (where_.opening != 0) return ScriptedServices::newOutputFile();
        return std::make_unique<ThrowingOutput>(where_, threads_);
    }

private:
    const std::uint64_t byte_;
    const FileThrow where_;
    const unsigned threads_;
    int openings_ = 0;
};

struct ThrowingFileCase {
    const char* name;
    FileThrow where;
    unsigned threads;
    bool namesOutput;      // the message names the output, else the input
    const char* message;   // after the name
};

void PrintTo(const ThrowingFileCase& c, std::ostream* out) { *out << c.name; }

class ThrowingFile : public ::testing::TestWithParam<ThrowingFileCase> {};

constexpr const char* kNothingSaved = "\r\nNothing was saved, and no file was changed.";

}  // namespace

TEST_P(ThrowingFile, IsAFailureWithItsReasonAndNothingChanged) {
    // A platform's file may throw instead of returning an error, on any thread: the user sees why,
    // and every file is as it was.
    const ThrowingFileCase& c = GetParam();
    const Glossary glossary = glossaryInManyPieces();
    const FolderOfAFailedSort folder(glossary.bytes);
    ThrowingFileServices services(glossary.bytes.size(), c.where, c.threads);
    const Watchdog watchdog(c.name);
    EXPECT_EQ(sorting::runSortCommand(folder.input, services, inParts(c.threads)), sorting::SortOutcome::Failed);
    ASSERT_FALSE(services.shown.empty());
    const std::string name = shownName(c.namesOutput ? folder.output : folder.input);
    EXPECT_EQ(services.shown.back(), (ShownMessage{sorting::kOkOnly, name + "\r\n" + c.message + kNothingSaved}));
    folder.expectAsItWas();
    EXPECT_EQ(services.endings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Throws, ThrowingFile,
    ::testing::Values(
        ThrowingFileCase{"ReadOfTheFirstBytes", {1, true, Thrown::Error, "the network drive went away"}, 1, false,
                         "could not be read: the network drive went away."},
        ThrowingFileCase{"FirstReadingOnOneThread", {1, false, Thrown::Error, "the network drive went away"}, 1, false,
                         "could not be read: the network drive went away."},
        ThrowingFileCase{"FirstReadingOnAStartedThread", {1, false, Thrown::Error, "the network drive went away"}, 8,
                         false, "could not be read: the network drive went away."},
        ThrowingFileCase{"SecondReadingOnOneThread", {2, false, Thrown::Error, "the network drive went away"}, 1, false,
                         "could not be read: the network drive went away."},
        ThrowingFileCase{"SecondReadingOnAStartedThread", {2, false, Thrown::Error, "the network drive went away"}, 8,
                         false, "could not be read: the network drive went away."},
        ThrowingFileCase{"OutOfMemoryOnAStartedThread", {2, false, Thrown::OutOfMemory, ""}, 8, false,
                         "could not be sorted: there is not enough memory."},
        ThrowingFileCase{"NoStandardExceptionOnAStartedThread", {1, false, Thrown::NoStandardException, ""}, 8, false,
                         "could not be read: an error of an unknown kind."},
        ThrowingFileCase{"WriteOnOneThread", {0, false, Thrown::Error, "the disk went away"}, 1, true,
                         "could not be written: the disk went away."},
        ThrowingFileCase{"WriteOnAStartedThread", {0, false, Thrown::Error, "the disk went away"}, 8, true,
                         "could not be written: the disk went away."}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
// A platform whose input file throws when it is first opened, to look the name up.
class InputThatThrowsAtItsOpening : public SystemInput {
public:
    std::error_code open(const std::filesystem::path&) override { throw std::runtime_error("the network drive went away"); }
};

class ThrowingOpeningServices : public ScriptedServices {
public:
    ThrowingOpeningServices() : ScriptedServices(sorting::TextEncoding::utf8()) {}
    std::unique_ptr<sorting::InputFile> newInputFile() override { return std::make_unique<InputThatThrowsAtItsOpening>(); }
};
}  // namespace

TEST(ThrowingFileAtItsOpening, IsAFailureWithItsReasonAndNothingChanged) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", "ab\tx\r\n");
    ThrowingOpeningServices services;
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{sorting::kOkOnly, shownName(input) +
                                                                               "\r\ncould not be read: the network drive went away." +
                                                                               kNothingSaved}}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"glossary.txt"});
}
