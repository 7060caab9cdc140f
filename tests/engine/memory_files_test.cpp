// A platform's own files, handed to the engine through its seam: the faults such a platform can
// meet each end in a message with the platform's own reason, on one thread and on several, and
// leave its files as they were.

#include "engine_fixture.h"
#include "memory_files.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;

namespace {

// Runs the sort on a folder held in memory and checks how it ends. The rows of kFaults each put
// one kind of fault into the folder before a run, and one parameterized test makes the same checks
// for all of them: a failed outcome, a single message, no ending and unchanged files. The last
// test sets no fault and leaves the folder empty, which gives a different outcome and message.
const std::filesystem::path kInput = "/glossaries/glossary.txt";
const std::filesystem::path kOutput = "/glossaries/glossary_sorted.txt";
const std::string kOldOutput = "the earlier sorted file\r\n";

// Enough lines for many parts, rounds and writes.
std::string glossary() {
    std::string bytes;
    // The text before the TAB has 0 to 36 letters and the number keeps the lines apart: i = 38
    // gives one letter, a TAB and 38. All 2000 lines come to 48,855 bytes, so an offset of 20000
    // lies well inside.
    for (int i = 0; i < 2000; ++i) bytes += std::string(static_cast<std::size_t>(i % 37), 'a') + "\t" + std::to_string(i) + "\r\n";
    return bytes;
}

struct FaultCase {
    const char* name;
    MemoryFaults faults;
    const char* message;  // after the file's name
    // True for the faults in writing; a failed read or a changed file is told under the input's
    // name.
    bool namesTheOutput;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase kFaults[] = {
    {"ReadFailsAtOnceInTheFirstReading", {.failingOpening = 1, .readsFailFrom = 0},
     "could not be read: the medium was taken away.", false},
    {"ReadFailsHalfWayInTheFirstReading", {.failingOpening = 1, .readsFailFrom = 20000},
     "could not be read: the medium was taken away.", false},
    {"ReadFailsHalfWayInTheSecondReading", {.failingOpening = 2, .readsFailFrom = 20000},
     "could not be read: the medium was taken away.", false},
    {"WriteFailsAtOnce", {.writesFailFrom = 0}, "could not be written: the storage is full.", true},
    {"WriteFailsHalfWay", {.writesFailFrom = 20000}, "could not be written: the storage is full.", true},
    {"FileChangesWhileItIsRead", {.changeAfterReads = 3},
     "changed while it was being sorted; sort it again once it has been saved.", false},
};

class MemoryFileFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MemoryFileFaults, AreToldWithThePlatformsReasonAndChangeNothing) {
    const FaultCase& c = GetParam();
    const std::string input = glossary();
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        MemoryFolder folder;
        folder.write(kInput, input);
        folder.write(kOutput, kOldOutput);
        folder.faults = c.faults;
        MemoryServices services(folder, sorting::TextEncoding::utf8());
        sorting::SortOptions options;
        options.threads = threads;
        options.partSizeAtLeast = 1;
        // 48,855 bytes make 12 blocks of this size, and offset 20000 falls in the fifth of them.
        options.readBlockSize = 4096;
        options.roundSize = 8192;
        EXPECT_EQ(sorting::runSortCommand(kInput, services, options), sorting::SortOutcome::Failed);
        const std::string name = shownName(c.namesTheOutput ? kOutput : kInput);
        // Comparing the whole list also fails on a question or a second message.
        EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{sorting::kOkOnly, name + "\r\n" + c.message +
                                                                                    "\r\nNothing was saved, and no file was changed."}}));
        EXPECT_EQ(services.endings, 0);
        EXPECT_EQ(folder.read(kOutput), kOldOutput);
        // A temporary file left in the folder would show up here.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, MemoryFileFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryFiles, AnInputTheFolderDoesNotHoldDoesNotExist) {
    MemoryFolder folder;
    MemoryServices services(folder, sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand(kInput, services), sorting::SortOutcome::InputMissing);
    EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{sorting::kOkOnly, shownName(kInput) + "\r\n does not exist."}}));
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
