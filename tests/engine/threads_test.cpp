// The threads the sort runs on: the system may refuse any of them, and a call to the window may
// throw while they run. Whatever happens, the user sees the same sorted file or a clear message,
// the sort never hangs, and nothing is left in the folder.

#include "literal_model.h"
#include "sort_table.h"
#include "watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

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
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", glossary.bytes);
    const auto output = folder.write("glossary_sorted.txt", "the earlier sorted file\r\n");
    ThrowingServices services(GetParam().when);
    const Watchdog watchdog(GetParam().name);
    sorting::SortOptions options = inParts(GetParam().threads);
    options.readBlockSize = 16;
    EXPECT_THROW(sorting::runSortCommand(input, services, options), std::runtime_error);
    EXPECT_EQ(readBytes(input), glossary.bytes);
    EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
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

// The system's input file, whose reads fail from an offset on in one of its openings, as a disk
// with a bad sector or a network drive that goes away would.
class FailingInput : public sorting::InputFile {
public:
    FailingInput(std::uint64_t failFrom, bool fails) : failFrom_(failFrom), fails_(fails) {}
    std::error_code open(const std::filesystem::path& name) override { return file_->open(name); }
    std::error_code readAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got) override {
        if (fails_ && offset + size > failFrom_) {
            got = 0;
            return kBadSector;
        }
        return file_->readAt(offset, buffer, size, got);
    }
    std::error_code identity(sorting::FileIdentity& out) const override { return file_->identity(out); }
    void close() override { file_->close(); }

private:
    const std::unique_ptr<sorting::InputFile> file_ = sorting::newSystemInputFile();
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
            for (const std::uint64_t failFrom : {std::uint64_t{0}, glossary.bytes.size() / 2}) {
                const std::string what = std::string(opening == 1 ? "first" : "second") + " reading, " +
                                         std::to_string(threads) + " threads, failing from byte " + std::to_string(failFrom);
                SCOPED_TRACE(what);
                const Watchdog watchdog(what);
                const TemporaryFolder folder;
                const auto input = folder.write("glossary.txt", glossary.bytes);
                const auto output = folder.write("glossary_sorted.txt", "the earlier sorted file\r\n");
                FailingReadServices services(failFrom, opening);
                EXPECT_EQ(sorting::runSortCommand(input, services, inParts(threads)), sorting::SortOutcome::Failed);
                ASSERT_FALSE(services.shown.empty());
                EXPECT_EQ(services.shown.back(),
                          (ShownMessage{sorting::kOkOnly, input.string() +
                                                              "\r\ncould not be read: a part of the disk cannot be read."
                                                              "\r\nNothing was saved, and no file was changed."}));
                EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
                EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
                EXPECT_EQ(services.endings, 0);
            }
        }
    }
}
