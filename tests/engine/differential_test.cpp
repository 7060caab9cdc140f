// The engine against the literal model on many generated files: every byte of the output,
// every question in order, and the closing message.

#include "engine_fixture.h"
#include "literal_model.h"

#include <gtest/gtest.h>

#include <random>

using namespace testing_support;

namespace {

struct Encoded {
    ModelEncoding model;
    sorting::TextEncoding engine;
};

// Pieces a generated file is made of: terminators of every kind, TABs, multibyte characters,
// bytes that do not decode, and lead bytes followed by a TAB.
const std::vector<std::string> kUtf8Pieces = {
    "a", "bc", "\t", "\t", "\r\n", "\r\n", "\r", "\n", "", "\xE3\x81\x82", "\xF0\x9F\x98\x80", "\xC3\xA9",
    "\x80", "\xFF", "\xE3\x81", "\xED\xA0\x80", "\xC0\xAF", "\xE3\t", "\x00", " ", "\xF4\x90\x80\x80",
};
const std::vector<std::string> kShiftJisPieces = {
    "a", "bc", "\t", "\t", "\r\n", "\r\n", "\r", "\n", "", "\x82\xA0", "\x88\x9F", "\xB1", "\x81\x40",
    "\x82\t", "\x82", "\xFD", "\x80", "\xA0", "\xE0\x7F", "\x00", "\x81\r\n",
};

std::string generate(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string file;
    for (std::size_t i = 0; i < count; ++i) file += pieces[pick(random)];
    return file;
}

void expectSameAsModel(const std::string& input, const Encoded& encoding, const std::vector<int>& answers,
                       const sorting::SortOptions& options) {
    const TemporaryFolder folder;
    const auto inputName = folder.write("glossary.txt", input);
    const auto outputName = folder.path() / "glossary_sorted.txt";
    ScriptedServices services(encoding.engine, answers);

    const sorting::SortOutcome outcome = sorting::runSortCommand(inputName, services, options);
    const ModelRun expected = modelSort(input, encoding.model, answers);

    SCOPED_TRACE("input: " + printable(input) + " block " + std::to_string(options.readBlockSize) + " buffer " +
                 std::to_string(options.writeBufferSize) + " log " + std::to_string(options.tabPositionLogSize));
    if (expected.stopped) {
        EXPECT_EQ(outcome, sorting::SortOutcome::Stopped);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"glossary.txt"});
        EXPECT_EQ(services.endings, 0);
    } else {
        EXPECT_EQ(outcome, sorting::SortOutcome::Sorted);
        EXPECT_EQ(printable(readBytes(outputName)), printable(expected.output));
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        EXPECT_EQ(services.endings, 1);
    }
    EXPECT_EQ(services.shown, modelMessages(expected, encoding.engine, outputName));
    EXPECT_EQ(readBytes(inputName), input) << "the input must never change";
}

}  // namespace

class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, EngineMatchesTheLiteralPasses) {
    const bool shiftJis = GetParam() % 2 == 1;
    const Encoded encoding = shiftJis ? Encoded{ModelEncoding::ShiftJis, sorting::TextEncoding::shiftJis()}
                                      : Encoded{ModelEncoding::Utf8, sorting::TextEncoding::utf8()};
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    const std::size_t blockSizes[] = {1, 2, 3, 5, 16, 64, 1 << 20};
    const std::size_t bufferSizes[] = {1, 7, 64, 2 << 20};
    const std::size_t logSizes[] = {0, 1, 5, 1 << 20};  // none, a few lines, all of them
    for (int round = 0; round < 40; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 60)(random);
        const std::string input = generate(random, shiftJis ? kShiftJisPieces : kUtf8Pieces, length);
        std::vector<int> answers;
        for (int i = 0; i < 6; ++i) answers.push_back(std::uniform_int_distribution<int>(0, 5)(random) == 0 ? 2 : 1);
        sorting::SortOptions options;
        options.readBlockSize = blockSizes[random() % std::size(blockSizes)];
        options.writeBufferSize = bufferSizes[random() % std::size(bufferSizes)];
        options.tabPositionLogSize = logSizes[random() % std::size(logSizes)];
        expectSameAsModel(input, encoding, answers, options);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, Differential, ::testing::Range(0, 50));

TEST(DifferentialLong, LinesLongerThanTheReadBlockWithTabsFarIn) {
    // Source parts that span many read blocks, a CR LF split across two reads, and long lines without a TAB.
    std::mt19937 random(7);
    for (const auto& encoding : {Encoded{ModelEncoding::Utf8, sorting::TextEncoding::utf8()},
                                 Encoded{ModelEncoding::ShiftJis, sorting::TextEncoding::shiftJis()}}) {
        const std::string wide = encoding.model == ModelEncoding::Utf8 ? "\xE3\x81\x82" : "\x82\xA0";
        std::string input;
        for (int line = 0; line < 30; ++line) {
            const std::size_t before = random() % 300;
            for (std::size_t i = 0; i < before; ++i) input += (random() % 3 == 0) ? wide : std::string("x");
            if (random() % 5 != 0) {
                input += '\t';
                input.append(random() % 200, 'y');
            }
            input += (random() % 4 == 0) ? "\r" : "\r\n";
        }
        for (const std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{257}}) {
            for (const std::size_t log : {std::size_t{0}, std::size_t{12}, std::size_t{1} << 20}) {
                sorting::SortOptions options;
                options.readBlockSize = block;
                options.writeBufferSize = 100;
                options.tabPositionLogSize = log;
                expectSameAsModel(input, encoding, {}, options);
            }
        }
    }
}
