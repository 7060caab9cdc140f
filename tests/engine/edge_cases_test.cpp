// What a user sees for the cases that matter: the output bytes, the questions and the messages.

#include "engine_fixture.h"
#include "sort_table.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;
using sorting::kAnswerCancel;
using sorting::kAnswerOk;
using sorting::kOkCancelQuestion;
using sorting::kOkOnly;

namespace {

struct SortCase {
    const char* name;
    std::string input;
    std::vector<int> answers;
    std::vector<std::string> questions;  // lines shown, in order
    bool sorted;
    std::string output;                  // when sorted
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

const SortCase kCases[] = {
    {"EmptyFile", "", {}, {}, true, ""},
    {"LongestSourceFirstAndStable",
     "ab\tx\r\nabcd\ty\r\n\tz\r\nabc\tw\r\nabcd\tv\r\n", {}, {}, true,
     "abcd\ty\r\nabcd\tv\r\nabc\tw\r\nab\tx\r\n\tz\r\n"},
    {"EmptyLineIsAskedAboutAndWrittenLast", "a\tb\r\n\r\nabc\tc\r\n", {kAnswerOk}, {""}, true,
     "abc\tc\r\na\tb\r\n\r\n"},
    {"TwoLinesWithoutTabComeLastInTheirOrder", "first\r\nab\tx\r\nsecond\r\n", {kAnswerOk, kAnswerOk},
     {"first", "second"}, true, "ab\tx\r\nfirst\r\nsecond\r\n"},
    {"CancelAtTheFirstQuestion", "no tab\r\nab\tx\r\nagain\r\n", {kAnswerCancel}, {"no tab"}, false, ""},
    {"CancelAtTheSecondQuestion", "one\r\nab\tx\r\ntwo\r\nthree\r\n", {kAnswerOk, kAnswerCancel}, {"one", "two"},
     false, ""},
    {"OnlyTheFirstTabCounts", "a\tb\tc\r\nxyz\tq\r\n", {}, {}, true, "xyz\tq\r\na\tb\tc\r\n"},
    {"LastLineWithoutTerminatorGetsCrLf", "a\tb\r\nabc\td", {}, {}, true, "abc\td\r\na\tb\r\n"},
    {"LineFeedAloneIsPartOfTheLine", "a\tb\nabc\tc\nx\ty", {}, {}, true, "a\tb\nabc\tc\nx\ty\r\n"},
    {"LoneCarriageReturnEndsALine", "a\tb\rabc\tc\r", {}, {}, true, "abc\tc\r\na\tb\r\n"},
    {"FinalTerminatorStartsNoLine", "ab\tc\r\n\r\n", {kAnswerOk}, {""}, true, "ab\tc\r\n\r\n"},
    {"SameTabPositionKeepsInputOrder", "ab\t3\r\ncd\t1\r\nef\t2\r\n", {}, {}, true, "ab\t3\r\ncd\t1\r\nef\t2\r\n"},
    {"ThreeJapaneseCharactersSortAsThree", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tJapanese\r\nabcd\tx\r\nab\ty\r\n", {},
     {}, true, "abcd\tx\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tJapanese\r\nab\ty\r\n"},
    {"LineWithoutTabShowsLineFeedAndMarkupAsTheyAre", "<b>x</b>\nnext\r\n", {kAnswerOk}, {"<b>x</b>\nnext"}, true,
     "<b>x</b>\nnext\r\n"},
};

class SortCases : public ::testing::TestWithParam<SortCase> {};

}  // namespace

TEST_P(SortCases, OutputAndMessages) {
    const SortCase& c = GetParam();
    expectSortShows(c.input, sorting::TextEncoding::utf8(), c.answers, c.questions,
                    c.sorted ? std::optional(c.output) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Glossaries, SortCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortCommand, SourcePartsBeyond32767CharactersSortLikeAnyOther) {
    const std::string longest(40000, 'L');
    const std::string longer(32768, 'M');
    const std::string input = "ab\tshort\r\n" + longer + "\tm\r\n" + longest + "\tl\r\n";
    const TemporaryFolder folder;
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::runSortCommand(folder.write("big.txt", input), services);
    EXPECT_EQ(readBytes(folder.path() / "big_sorted.txt"), longest + "\tl\r\n" + longer + "\tm\r\nab\tshort\r\n");
}

TEST(SortCommand, ShiftJisDoubleByteCharactersCountOnce) {
    // Three double-byte characters (6 bytes) against five single-byte ones.
    const std::string input = "\x93\xFA\x96\x7B\x8C\xEA\tjp\r\nabcde\tx\r\nabcd\ty\r\n";
    const TemporaryFolder folder;
    ScriptedServices services(sorting::TextEncoding::shiftJis());
    sorting::runSortCommand(folder.write("sjis.txt", input), services);
    EXPECT_EQ(printable(readBytes(folder.path() / "sjis_sorted.txt")),
              printable("abcde\tx\r\nabcd\ty\r\n\x93\xFA\x96\x7B\x8C\xEA\tjp\r\n"));
}

TEST(SortCommand, QuestionShowsAShiftJisLineDecoded) {
    const TemporaryFolder folder;
    ScriptedServices services(sorting::TextEncoding::shiftJis(), {kAnswerCancel});
    sorting::runSortCommand(folder.write("sjis.txt", "\x93\xFA\x96\x7B\r\n"), services);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].text, noTabQuestion("\xE6\x97\xA5\xE6\x9C\xAC"));  // 日本 in UTF-8
}

TEST(SortCommand, NoFileChosenAsksForOne) {
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand({}, services), sorting::SortOutcome::NoFileChosen);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{{kOkOnly, "No file has been chosen yet. Press Browse to choose the text file "
                                                   "to sort, or enter its full path."}}));
}

TEST(SortCommand, ExistingOutputIsReplacedWithoutAQuestion) {
    const TemporaryFolder folder;
    folder.write("g_sorted.txt", "old contents that are longer than the new ones\r\n");
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::runSortCommand(folder.write("g.txt", "a\tb\r\n"), services);
    EXPECT_EQ(readBytes(folder.path() / "g_sorted.txt"), "a\tb\r\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"g.txt", "g_sorted.txt"}));
}

TEST(SortCommand, SortWorksAgainAtOnceAfterCancel) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "one\r\nab\tx\r\n");
    ScriptedServices services(sorting::TextEncoding::utf8(), {kAnswerCancel, kAnswerOk});
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Stopped);
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Sorted);
    EXPECT_EQ(readBytes(folder.path() / "g_sorted.txt"), "ab\tx\r\none\r\n");
}

struct NameCase {
    std::string input;
    std::string output;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.input; }

class OutputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, CutAtTheLastDot) {
    EXPECT_EQ(sorting::outputNameFor(GetParam().input).string(), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNames,
    ::testing::Values(NameCase{"/work/list.TXT", "/work/list_sorted.txt"},
                      NameCase{"/work/list.tab.txt", "/work/list.tab_sorted.txt"},
                      NameCase{"/data/set.2/glossary", "/data/set_sorted.txt"},
                      NameCase{"/data/glossary", "/data/glossary_sorted.txt"},
                      NameCase{"/data/.hidden", "/data/_sorted.txt"},
                      NameCase{"C:\\work\\list.TXT", "C:\\work\\list_sorted.txt"}));

namespace {

struct LongLineCase {
    const char* name;
    sorting::TextEncoding encoding;
    std::string character;  // the line is "x", this character many times, "y"
    std::string shown;      // the character as the question shows it
    std::size_t count;
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

class LongLineQuestions : public ::testing::TestWithParam<LongLineCase> {};

std::string widened(std::string_view ascii, const sorting::TextEncoding& encoding) {
    if (!encoding.isUtf16()) return std::string(ascii);
    std::string out;
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
}

}  // namespace

TEST_P(LongLineQuestions, ShowTheBeginningAndTheEndAndHowMuchIsLeftOut) {
    // Of a line of more than 64 KiB, the question shows about 32 KiB of each end, cut between characters.
    const LongLineCase& c = GetParam();
    const std::size_t k = c.character.size();
    std::string line = widened("x", c.encoding);
    for (std::size_t i = 0; i < c.count; ++i) line += c.character;
    line += widened("y", c.encoding);
    const std::size_t unit = c.encoding.unitSize();
    const std::size_t length = line.size();

    const std::size_t headCharacters = (32768 - unit) / k;  // after the "x"
    const std::size_t cut = length - 32768;                  // the end shown begins with the character holding it
    const std::size_t tailCharacters = c.count - (cut - unit) / k;
    std::string expected = "x";
    for (std::size_t i = 0; i < headCharacters; ++i) expected += c.shown;
    expected += "\xE2\x80\xA6\r\n\r\n(";
    const std::string digits = std::to_string(c.count - headCharacters - tailCharacters);
    const std::size_t firstGroup = (digits.size() - 1) % 3 + 1;  // 1,234,567
    std::string leftOut = digits.substr(0, firstGroup);
    for (std::size_t at = firstGroup; at < digits.size(); at += 3) {
        leftOut += ',';
        leftOut += digits.substr(at, 3);
    }
    expected += leftOut + " characters of this line are not shown here)\r\n\r\n\xE2\x80\xA6";
    for (std::size_t i = 0; i < tailCharacters; ++i) expected += c.shown;
    expected += "y";

    const std::string mark = c.encoding.isUtf16() ? "\xFF\xFE" : "";
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", mark + line + widened("\r\nab\tc", c.encoding));
    ScriptedServices services(c.encoding.isUtf16() ? sorting::TextEncoding::utf8() : c.encoding, {kAnswerCancel});
    sorting::runSortCommand(input, services);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].text, noTabQuestion(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongLineQuestions,
    ::testing::Values(
        LongLineCase{"AsciiInOneReadBlock", sorting::TextEncoding::utf8(), "a", "a", 200000},
        LongLineCase{"AsciiOverManyReadBlocks", sorting::TextEncoding::utf8(), "a", "a", 3500000},
        LongLineCase{"JapaneseUtf8InOneReadBlock", sorting::TextEncoding::utf8(), "\xE3\x81\x82", "\xE3\x81\x82", 100000},
        LongLineCase{"JapaneseUtf8OverManyReadBlocks", sorting::TextEncoding::utf8(), "\xE3\x81\x82", "\xE3\x81\x82", 1000001},
        LongLineCase{"ShiftJisOverManyReadBlocks", sorting::TextEncoding::shiftJis(), "\x82\xA0", "\xE3\x81\x82", 1500001},
        LongLineCase{"Utf16PairsOverManyReadBlocks", sorting::TextEncoding::utf16(false), std::string("\x3D\xD8\x00\xDE", 4),
                     "\xF0\x9F\x98\x80", 700001}),
    [](const auto& info) { return std::string(info.param.name); });
