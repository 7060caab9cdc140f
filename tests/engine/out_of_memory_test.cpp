// When the system has no room for what the sort needs, the user is told so, nothing is saved and
// every file stays as it was; what had been counted until then is never damaged.

#include "engine_fixture.h"
#include "findings/tab_position_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

using namespace testing_support;
using sorting::kOkCancelQuestion;
using sorting::kOkOnly;

namespace {

// More than any address space holds: the system refuses a buffer of this size as it refuses one
// it has no room for. Where sizes have 32 bits, half of what they count: a wasm heap stops at 2 GiB.
constexpr std::size_t kBeyondAnyMemory = static_cast<std::size_t>(
    std::min<std::uint64_t>(std::uint64_t{1} << 60, std::numeric_limits<std::size_t>::max() / 2 + 1));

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

    const ShownMessage outOfMemory{kOkOnly, shownName(input) +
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

TEST(CountsOfTabPositions, ATableTheSystemRefusesToGrowKeepsItsCounts) {
    // The whole file's counts, with room for their short positions and the first table of high
    // ones (256 places, of which 192 may be used), but not for the larger table beyond that.
    sorting::TabPositionCounts file((32 + 4) << 10);
    sorting::TabPositionCounts part;
    for (std::uint64_t k = 0; k < 192; ++k) part.count(5000 + k, 1 + k);
    part.passHighOn(file);
    sorting::TabPositionCounts another;  // as a part read on another thread meanwhile
    another.count(9999, 7);
    EXPECT_THROW(another.passHighOn(file), std::bad_alloc);
    file.count(3, 10);

    EXPECT_EQ(file.highPositionCount(), 192u);
    EXPECT_EQ(file.positionCount(), 193u);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counted;
    file.takeHighestFirst([&](std::uint64_t position, std::uint64_t bytes) { counted.emplace_back(position, bytes); });
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    for (std::uint64_t k = 192; k-- > 0;) expected.emplace_back(5000 + k, 1 + k);
    expected.emplace_back(3, 10);
    EXPECT_EQ(counted, expected);
}
