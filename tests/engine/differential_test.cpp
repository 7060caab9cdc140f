// The engine against the literal model on many generated files: every byte of the output,
// every question in order, and the closing message.

#include "engine_fixture.h"
#include "generated_table.h"
#include "literal_model.h"
#include "memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <optional>
#include <ostream>
#include <random>

using namespace testing_support;

namespace {

// The C library counts under the locale of the moment: a UTF-8 one while a test needs it.
class Utf8Locale {
public:
    Utf8Locale() : before_(std::setlocale(LC_CTYPE, nullptr)) { working_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    bool working() const { return working_; }

private:
    std::string before_;
    bool working_ = false;
};

// Where the files of a sort live: the system's, or a platform's own, handed in through the seam.
enum class Files { System, InMemory };

struct SortedFiles {
    sorting::SortOutcome outcome;
    std::vector<ShownMessage> shown;
    int endings;
    std::vector<std::string> entries;  // the folder's, afterwards
    std::optional<std::string> input, output;
};

SortedFiles sortIn(Files files, const std::string& input, const Encoded& encoding, const std::vector<int>& answers,
                   const sorting::SortOptions& options, std::filesystem::path& inputName, std::filesystem::path& outputName) {
    const TemporaryFolder folder;
    inputName = folder.path() / "glossary.txt";
    outputName = folder.path() / "glossary_sorted.txt";
    if (files == Files::InMemory) {
        MemoryFolder memory;
        memory.write(inputName, input);
        MemoryServices services(memory, encoding.engine, answers);
        const auto outcome = sorting::runSortCommand(inputName, services, options);
        return {outcome, services.shown, services.endings, memory.names(), memory.read(inputName), memory.read(outputName)};
    }
    writeBytes(inputName, input);
    ScriptedServices services(encoding.engine, answers);
    const auto outcome = sorting::runSortCommand(inputName, services, options);
    std::optional<std::string> output;
    if (std::filesystem::exists(outputName)) output = readBytes(outputName);
    return {outcome, services.shown, services.endings, folder.entries(), readBytes(inputName), output};
}

void expectSameAsModel(const std::string& input, const Encoded& encoding, const std::vector<int>& answers,
                       const sorting::SortOptions& options, Files files = Files::System) {
    std::filesystem::path inputName, outputName;
    const SortedFiles sorted = sortIn(files, input, encoding, answers, options, inputName, outputName);
    const ModelRun expected = modelSort(input, encoding.model, answers);

    SCOPED_TRACE("input: " + printable(input) + " block " + std::to_string(options.readBlockSize) + " buffer " +
                 std::to_string(options.roundSize) + " threads " + std::to_string(options.threads));
    if (expected.stopped || expected.refused) {
        EXPECT_EQ(sorted.outcome, expected.refused ? sorting::SortOutcome::Failed : sorting::SortOutcome::Stopped);
        EXPECT_EQ(sorted.entries, std::vector<std::string>{"glossary.txt"});
        EXPECT_EQ(sorted.endings, 0);
    } else {
        EXPECT_EQ(sorted.outcome, sorting::SortOutcome::Sorted);
        EXPECT_EQ(printable(sorted.output.value_or("(none)")), printable(expected.output));
        EXPECT_EQ(sorted.entries, (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        EXPECT_EQ(sorted.endings, 1);
    }
    EXPECT_EQ(sorted.shown, modelMessages(expected, inputName, outputName));
    EXPECT_EQ(sorted.input, input) << "the input must never change";
}

}  // namespace

// Generated files, each sorted in several shapes of reading, against the literal model.
void expectGeneratedFilesSortAsTheModel(int seed, Files files) {
    const Encoded& encoding = tableSystemOf(seed).encoding;
    const Utf8Locale locale;
    if (encoding.engine.kind == sorting::EncodingKind::CLibrary && !locale.working()) GTEST_SKIP() << "no C.UTF-8 locale";
    for (const GeneratedRound& round : generatedRounds(seed)) {
        expectSameAsModel(round.input, encoding, round.answers, round.options, files);
        if (::testing::Test::HasFailure()) return;
    }
}

class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, EngineMatchesTheLiteralPasses) { expectGeneratedFilesSortAsTheModel(GetParam(), Files::System); }

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, Differential, ::testing::Range(0, kTableSeeds), [](const auto& info) {
    return std::string(tableSystemOf(info.param).name) + "SystemSeed" + std::to_string(info.param);
});

// The same table through a platform's own files: the same bytes, questions and messages.
class DifferentialInMemory : public ::testing::TestWithParam<int> {};

TEST_P(DifferentialInMemory, EngineMatchesTheLiteralPasses) { expectGeneratedFilesSortAsTheModel(GetParam(), Files::InMemory); }

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, DifferentialInMemory, ::testing::Range(0, kTableSeeds), [](const auto& info) {
    return std::string(tableSystemOf(info.param).name) + "SystemSeed" + std::to_string(info.param);
});

TEST(DifferentialLong, LinesLongerThanTheReadBlockWithTabsFarIn) {
    // Source parts that span many read blocks, a CR LF split across two reads, and long lines without a TAB.
    std::mt19937 random(7);
    struct Shape {
        Encoded system;
        std::string mark, wide, x, tab, y, cr, lf;
    };
    const Shape utf8{kUtf8System, "", "\xE3\x81\x82", "x", "\t", "y", "\r", "\n"};
    const Shape shiftJis{kShiftJisSystem, "", "\x82\xA0", "x", "\t", "y", "\r", "\n"};
    const Shape utf16{kShiftJisSystem, "\xFF\xFE", "\x3D\xD8\x00\xDE", std::string("x\0", 2), std::string("\t\0", 2),
                      std::string("y\0", 2), std::string("\r\0", 2), std::string("\n\0", 2)};
    for (const Shape& shape : {utf8, shiftJis, utf16}) {
        const Encoded& encoding = shape.system;
        std::string input = shape.mark;
        for (int line = 0; line < 30; ++line) {
            const std::size_t before = random() % 300;
            for (std::size_t i = 0; i < before; ++i) input += (random() % 3 == 0) ? shape.wide : shape.x;
            if (random() % 5 != 0) {
                input += shape.tab;
                for (std::size_t i = random() % 200; i > 0; --i) input += shape.y;
            }
            input += shape.cr;
            if (random() % 4 != 0) input += shape.lf;
        }
        for (const std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{257}}) {
            for (const unsigned threads : {1u, 3u}) {
                for (const std::size_t round : {std::size_t{100}, std::size_t{2000}}) {
                    sorting::SortOptions options;
                    options.readBlockSize = block;
                    options.roundSize = round;
                    options.threads = threads;
                    options.partSizeAtLeast = 1;
                    expectSameAsModel(input, encoding, {}, options);
                }
            }
        }
    }
}

TEST(DifferentialLong, ManyRegionsEachWrittenInPiecesAcrossPages) {
    // Three hundred tab positions, each region a few pages long, and the lines of every position
    // spread over the file: in small rounds each region takes many writes, and most of its bytes
    // wait for the next one. With little room for what waits, most regions find none and write at
    // once, and the few spaces there are go to the smallest regions. A plain stable sort is the model.
    std::mt19937 random(11);
    struct Line {
        std::size_t position;
        std::string text;
    };
    std::vector<Line> lines;
    for (std::size_t position = 1; position <= 300; ++position) {
        for (int copy = 0; copy < 16; ++copy) {
            std::string text(position - 1, static_cast<char>('a' + copy));
            text += '\t';
            text += std::string(random() % 200, 'y') + std::to_string(lines.size());
            lines.push_back({position, text});
        }
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string input;
    for (const Line& line : lines) input += line.text + "\r\n";
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.position > b.position; });
    std::string expected;
    for (const Line& line : lines) expected += line.text + "\r\n";

    for (const unsigned threads : {1u, 3u}) {
        for (const std::size_t round : {std::size_t{5000}, std::size_t{60000}}) {
            for (const std::size_t keptBack :
                 {sorting::SortOptions{}.keptBackBytes, std::size_t{64} << 10, std::size_t{16} << 10}) {
                SCOPED_TRACE("threads " + std::to_string(threads) + " round " + std::to_string(round) + " kept back " +
                             std::to_string(keptBack));
                const TemporaryFolder folder;
                const auto inputName = folder.write("glossary.txt", input);
                ScriptedServices services(sorting::TextEncoding::utf8());
                sorting::SortOptions options;
                options.roundSize = round;
                options.threads = threads;
                options.keptBackBytes = keptBack;
                options.partSizeAtLeast = 1;
                EXPECT_EQ(sorting::runSortCommand(inputName, services, options), sorting::SortOutcome::Sorted);
                EXPECT_TRUE(readBytes(folder.path() / "glossary_sorted.txt") == expected) << "the output differs";
            }
        }
    }
}

namespace {

// Glossaries whose source lengths lie past the plain table's 4,096, read in parts with the counts
// of these high positions handed on as the rows say.
struct HighPositionsRun {
    unsigned threads;
    std::size_t roundSize;
    std::size_t highPositionsOfAPart;
};

struct HighPositionsCase {
    const char* name;
    unsigned seed;
    std::vector<std::size_t> (*lengths)(std::mt19937& random);  // one line of each, in file order
    std::vector<HighPositionsRun> runs;
};

void PrintTo(const HighPositionsCase& c, std::ostream* out) { *out << c.name; }

const sorting::SortOptions kDefaults;

const HighPositionsCase kHighPositions[] = {
    // Six hundred source lengths, two hundred of them met in several parts and rounds, so that
    // the counts of high positions outgrow their first table in every part and again as they
    // merge, and lay out in many regions.
    {"ManyDistinctLengthsAcrossParts", 13,
     [](std::mt19937& random) {
         std::vector<std::size_t> lengths;
         for (std::size_t length = 4090; length < 4690; ++length) lengths.push_back(length);
         for (std::size_t copy = 0; copy < 2; ++copy) lengths.insert(lengths.end(), lengths.begin(), lengths.begin() + 200);
         std::shuffle(lengths.begin(), lengths.end(), random);
         return lengths;
     },
     {{1, 64 << 10, kDefaults.highPositionsOfAPart}, {4, 64 << 10, kDefaults.highPositionsOfAPart}}},
    // Two copies of 100 source lengths, each shuffled on its own and about half the file: read side
    // by side, both parts meet nearly every length, more than a part keeps to itself, and hand
    // their counts on to the whole file's while the other does too: on the calling thread, and on
    // two threads handing on at every line and now and then.
    {"EveryPartMeetsTheSameManyLengths", 17,
     [](std::mt19937& random) {
         std::vector<std::size_t> lengths;
         for (std::size_t copy = 0; copy < 2; ++copy) {
             std::vector<std::size_t> one;
             for (std::size_t length = 4095; length < 4095 + 100; ++length) one.push_back(length);
             std::shuffle(one.begin(), one.end(), random);
             lengths.insert(lengths.end(), one.begin(), one.end());
         }
         return lengths;
     },
     {{1, kDefaults.roundSize, 40}, {2, kDefaults.roundSize, 1}, {2, kDefaults.roundSize, 40}}},
};

class HighPositions : public ::testing::TestWithParam<HighPositionsCase> {};

}  // namespace

TEST_P(HighPositions, EngineMatchesTheLiteralPasses) {
    const HighPositionsCase& c = GetParam();
    std::mt19937 random(c.seed);
    const std::vector<std::size_t> lengths = c.lengths(random);
    std::string input;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        input += std::string(lengths[i], static_cast<char>('a' + i % 26)) + "\t" + std::to_string(i) + "\r\n";
    }
    for (const HighPositionsRun& run : c.runs) {
        SCOPED_TRACE("threads " + std::to_string(run.threads) + " hand on at " + std::to_string(run.highPositionsOfAPart));
        sorting::SortOptions options;
        options.threads = run.threads;
        options.partSizeAtLeast = 1;
        options.roundSize = run.roundSize;
        options.highPositionsOfAPart = run.highPositionsOfAPart;
        expectSameAsModel(input, kUtf8System, {}, options);
    }
}

INSTANTIATE_TEST_SUITE_P(Glossaries, HighPositions, ::testing::ValuesIn(kHighPositions),
                         [](const auto& info) { return std::string(info.param.name); });
