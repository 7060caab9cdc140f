// When the system has no room for what the sort needs, the user is told so, nothing is saved and
// every file stays as it was.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace testing_support;
using sorting::kOkCancelQuestion;
using sorting::kOkOnly;

namespace {

// More than any address space holds: the system refuses a buffer of this size as it refuses one
// it has no room for.
constexpr std::size_t kBeyondAnyMemory = std::size_t{1} << 60;

struct MemoryCase {
    const char* name;
    bool inTheSecondReading;  // the first reading needs little of it, the second a round's buffers
    unsigned threads;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

}  // namespace

TEST_P(OutOfMemory, SaysSoAndLeavesTheFolderAsItWas) {
    const TemporaryFolder folder;
    // A line without a TAB at the end: its question comes only once the first reading is through.
    const std::string contents = glossaryOfLines(2000) + "no tab here\r\n";
    const auto input = folder.write("glossary.txt", contents);
    const auto output = folder.write("glossary_sorted.txt", "the earlier sorted file\r\n");
    sorting::SortOptions options;
    options.threads = GetParam().threads;
    options.partSizeAtLeast = 1;  // as many parts as threads
    (GetParam().inTheSecondReading ? options.roundSize : options.readBlockSize) = kBeyondAnyMemory;
    ScriptedServices services(sorting::TextEncoding::utf8());

    EXPECT_EQ(sorting::runSortCommand(input, services, options), sorting::SortOutcome::Failed);

    const ShownMessage outOfMemory{kOkOnly, input.string() +
                                                "\r\ncould not be sorted: there is not enough memory."
                                                "\r\nNothing was saved, and no file was changed."};
    if (GetParam().inTheSecondReading) {
        EXPECT_EQ(services.shown,
                  (std::vector<ShownMessage>{{kOkCancelQuestion, noTabQuestion("no tab here")}, outOfMemory}));
    } else {
        EXPECT_EQ(services.shown, std::vector<ShownMessage>{outOfMemory});
    }
    EXPECT_EQ(services.endings, 0);
    EXPECT_EQ(readBytes(input), contents);
    EXPECT_EQ(readBytes(output), "the earlier sorted file\r\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Readings, OutOfMemory,
                         ::testing::Values(MemoryCase{"InTheFirstReadingOnOneThread", false, 1},
                                           MemoryCase{"InTheFirstReadingOnFourThreads", false, 4},
                                           MemoryCase{"InTheSecondReadingOnOneThread", true, 1},
                                           MemoryCase{"InTheSecondReadingOnFourThreads", true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });
