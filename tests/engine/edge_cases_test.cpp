// What a user sees for the cases that matter: the output bytes, the questions and the messages.

#include "engine_fixture.h"
#include "messages.h"
#include "sort_table.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;
using sorting::kAnswerCancel;
using sorting::kAnswerOk;
using sorting::kOkCancelQuestion;
using sorting::kOkOnly;

namespace {

// Runs the sort command on tables of small inputs and compares what reaches the user, then checks
// the wording of messages, the output names and the question shown for a very long line. Each
// table row becomes a test of its own: a fixture class receives the row through GetParam, and its
// PrintTo gives GoogleTest a short label. Wherever the command itself runs, scripted services hand
// it the answers in order and record the messages shown. The tables are built before main, in the
// order written, so the constants they copy have to stand above them.
struct SortCase {
    const char* name;
    std::string input;
    std::vector<int> answers;
    std::vector<std::string> questions;  // lines shown, in order
    // Tells an empty output from none: EmptyFile has true with "" and expects a file of no bytes,
    // while a cancelled row has false and its "" is never compared.
    bool sorted;
    std::string output;                  // when sorted
    // The defaults let most rows stop at the output. Rows are filled by position, so one that
    // needs an old output must spell out the encoding before it as well.
    sorting::TextEncoding system = sorting::TextEncoding::utf8();
    std::optional<std::string> oldOutput = std::nullopt;  // a sorted file of an earlier run, there before
};

// Longer than the five bytes that replace it in one row, so writing over it without cutting it
// short would leave a visible tail.
const std::string kOldOutput = "old contents that are longer than the new ones\r\n";
// Both lengths lie past 32767, the largest signed 16-bit number, and kLonger is the first that
// does. A count held in 16 signed bits would put these lines in the wrong place.
const std::string kLongest(40000, 'L');
const std::string kLonger(32768, 'M');

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of the
// struct. Without it, a failure would dump the whole row, long lines included.
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

// Lines are ordered by the position of their first TAB, highest first, and equal positions keep
// the input's order. In the second row the positions are 3, 5, 1, 4, 5, which gives y, v, w, x, z.
// A line without a TAB goes after even a line that starts with one. Text holding a NUL is given
// with its length, here 23 bytes, because a plain literal would end at the NUL.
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
    {"CancelAtTheSecondQuestionLeavesAnOldOutputAsItWas", "one\r\nab\tx\r\ntwo\r\n", {kAnswerOk, kAnswerCancel},
     {"one", "two"}, false, "", sorting::TextEncoding::utf8(), kOldOutput},
    {"AnOldOutputIsReplacedWithoutAQuestion", "a\tb\r\n", {}, {}, true, "a\tb\r\n", sorting::TextEncoding::utf8(),
     kOldOutput},
    {"OnlyTheFirstTabCounts", "a\tb\tc\r\nxyz\tq\r\n", {}, {}, true, "xyz\tq\r\na\tb\tc\r\n"},
    {"SourcePartsBeyond32767CharactersSortLikeAnyOther", "ab\tshort\r\n" + kLonger + "\tm\r\n" + kLongest + "\tl\r\n", {},
     {}, true, kLongest + "\tl\r\n" + kLonger + "\tm\r\nab\tshort\r\n"},
    {"LastLineWithoutTerminatorGetsCrLf", "a\tb\r\nabc\td", {}, {}, true, "abc\td\r\na\tb\r\n"},
    {"LineFeedAloneIsPartOfTheLine", "a\tb\nabc\tc\nx\ty", {}, {}, true, "a\tb\nabc\tc\nx\ty\r\n"},
    {"LoneCarriageReturnEndsALine", "a\tb\rabc\tc\r", {}, {}, true, "abc\tc\r\na\tb\r\n"},
    {"FinalTerminatorStartsNoLine", "ab\tc\r\n\r\n", {kAnswerOk}, {""}, true, "ab\tc\r\n\r\n"},
    {"SameTabPositionKeepsInputOrder", "ab\t3\r\ncd\t1\r\nef\t2\r\n", {}, {}, true, "ab\t3\r\ncd\t1\r\nef\t2\r\n"},
    {"ThreeJapaneseCharactersSortAsThree", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tJapanese\r\nabcd\tx\r\nab\ty\r\n", {},
     {}, true, "abcd\tx\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tJapanese\r\nab\ty\r\n"},
    {"LineWithoutTabShowsLineFeedAndMarkupAsTheyAre", "<b>x</b>\nnext\r\n", {kAnswerOk}, {"<b>x</b>\nnext"}, true,
     "<b>x</b>\nnext\r\n"},
    // Three double-byte characters (6 bytes) against five single-byte ones.
    {"ShiftJisDoubleByteCharactersCountOnce", "\x93\xFA\x96\x7B\x8C\xEA\tjp\r\nabcde\tx\r\nabcd\ty\r\n", {}, {}, true,
     "abcde\tx\r\nabcd\ty\r\n\x93\xFA\x96\x7B\x8C\xEA\tjp\r\n", sorting::TextEncoding::shiftJis()},
    {"QuestionShowsAShiftJisLineDecoded", "\x93\xFA\x96\x7B\r\n", {kAnswerCancel}, {"\xE6\x97\xA5\xE6\x9C\xAC"}, false, "",
     sorting::TextEncoding::shiftJis()},
    // A lead byte before a byte that cannot follow it, and one at the end: each is marked on its own.
    // A NUL would end the question's text in a message box, other controls vanish: their pictures show.
    {"NulAndOtherControlCharactersShowAsTheirPictures", std::string("abc\0def\x1B no tab\x7F\r\na\tb\r\n", 23),
     {kAnswerOk}, {"abc\xE2\x90\x80" "def\xE2\x90\x9B no tab\xE2\x90\xA1"}, true,
     std::string("a\tb\r\nabc\0def\x1B no tab\x7F\r\n", 23)},
    {"QuestionMarksEachByteShiftJisLacks", "a\xE0\x7F" "b\x82\r\n", {kAnswerCancel},
     {"a\xEF\xBF\xBD\xE2\x90\xA1" "b\xEF\xBF\xBD"}, false, "", sorting::TextEncoding::shiftJis()},
};

class SortCases : public ::testing::TestWithParam<SortCase> {};

}  // namespace

TEST_P(SortCases, OutputAndMessages) {
    const SortCase& c = GetParam();
    // An absent output stands for a run that the user cancelled; the old output is passed along so
    // that such a run can be checked to leave it alone.
    expectSortShows(c.input, c.system, c.answers, c.questions, c.sorted ? std::optional(c.output) : std::nullopt, {},
                    c.oldOutput);
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Glossaries, SortCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names and lines stand apart from the sentence: no right-to-left override in a name can turn
// it, and a stray or unclosed isolate of the name's own cannot reach beyond it.
struct IsolationCase {
    const char* name;
    std::string shown;
    std::string expected;
};

void PrintTo(const IsolationCase& c, std::ostream* out) { *out << c.name; }

// U+2068 opens an isolate whose direction follows its first strong character, and U+2069 closes
// it.
const std::string kFsi = "\xE2\x81\xA8", kPdi = "\xE2\x81\xA9";

// A name given in UTF-8, whatever the system's code page.
std::filesystem::path utf8Name(const std::string& name) {
    // A path made from char8_t text is read as UTF-8 on every platform, while one made from plain
    // char would go through the code page on Windows.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

// The marks have to balance. A stray closing mark in a name is matched by one more opening mark in
// front, and an unclosed opening mark by one more closing mark behind. An override needs neither,
// since closing the isolate around it ends it too. A line feed ends a paragraph, and with it every
// open isolate, so each paragraph of a line gets its own pair.
const IsolationCase kIsolations[] = {
    {"RightToLeftOverrideInAName", sorting::messages::sortedAndSaved(sorting::outputNameFor(utf8Name("rtl\xE2\x80\xAEtxt.exe.txt"))),
     kFsi + "rtl\xE2\x80\xAEtxt.exe_sorted.txt" + kPdi + " was successfully sorted and saved."},
    {"StrayPopInAName", sorting::messages::inputDoesNotExist(utf8Name("a" + kPdi + "b.txt")),
     kFsi + kFsi + "a" + kPdi + "b.txt" + kPdi + "\r\n does not exist."},
    {"UnclosedIsolateInAName", sorting::messages::inputDoesNotExist(utf8Name("a\xE2\x81\xA7" "b.txt")),
     kFsi + "a\xE2\x81\xA7" "b.txt" + kPdi + kPdi + "\r\n does not exist."},
    {"EachParagraphOfALineOnItsOwn", sorting::messages::noTabQuestion("one\ntwo\xE2\x80\xAE"),
     "No tab is found in the line [" + kFsi + "one" + kPdi + "\n" + kFsi + "two\xE2\x80\xAE" + kPdi +
         "] which can not be descended. Continue or not?"},
};

class Isolations : public ::testing::TestWithParam<IsolationCase> {};

TEST_P(Isolations, KeepTheSentenceItsOwnDirection) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Messages, Isolations, ::testing::ValuesIn(kIsolations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortCommand, NoFileChosenAsksForOne) {
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand({}, services), sorting::SortOutcome::NoFileChosen);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{{kOkOnly, "No file has been chosen yet. Press Browse to choose the text file "
                                                   "to sort, or enter its full path."}}));
}

TEST(SortCommand, SortWorksAgainAtOnceAfterCancel) {
    const TemporaryFolder folder;
    const auto input = folder.write("g.txt", "one\r\nab\tx\r\n");
    // One list of answers serves both runs: the first takes Cancel at the line "one", the second
    // is asked about the same line again and takes OK.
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

// The last dot is looked for in the whole path, not just in the file's name:
// "/data/set.2/glossary" is cut in its folder and gives "/data/set_sorted.txt". Without a dot
// nothing is cut off. The ending is ".txt" in small letters, whatever it was before.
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

// Takes ASCII only and writes UTF-16 in little-endian order, the order of the one UTF-16 row.
std::string widened(std::string_view ascii, const sorting::TextEncoding& encoding) {
    if (!encoding.isUtf16()) return std::string(ascii);
    std::string out;
    // The braces make a string of these two characters; parentheses would mean c copies of NUL.
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
}

}  // namespace

// How many times `piece` stands at the start of `text`, taking them off.
std::size_t takeRepeats(std::string_view& text, std::string_view piece) {
    // The caller's view moves forward with each match, so what follows the run is left for the
    // next check. An empty piece would match forever.
    std::size_t count = 0;
    for (; text.starts_with(piece); text.remove_prefix(piece.size())) ++count;
    return count;
}

std::string withoutIsolates(std::string text) {
    for (const std::string_view mark : {"\xE2\x81\xA8", "\xE2\x81\xA9"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    }
    return text;
}

TEST_P(LongLineQuestions, ShowTheBeginningAndTheEndAndHowMuchIsLeftOut) {
    // Of a line of more than 64 KiB, the question shows about 32 KiB of each end, cut between
    // characters, and how many characters lie between them.
    const LongLineCase& c = GetParam();
    std::string line = widened("x", c.encoding);
    for (std::size_t i = 0; i < c.count; ++i) line += c.character;
    line += widened("y", c.encoding);
    const std::string mark = c.encoding.isUtf16() ? "\xFF\xFE" : "";
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", mark + line + widened("\r\nab\tc", c.encoding));
    // The UTF-16 row names UTF-8 as the system's encoding, so only the mark at the start of the
    // file can tell that it is UTF-16. Cancel ends the run after the one question.
    ScriptedServices services(c.encoding.isUtf16() ? sorting::TextEncoding::utf8() : c.encoding, {kAnswerCancel});
    sorting::runSortCommand(input, services);
    ASSERT_EQ(services.shown.size(), 1u);

    // The question, read as a user does, who sees no isolates: "x", the characters of its
    // beginning, the note of what is left out, the characters of its end, "y".
    const std::string question = withoutIsolates(noTabQuestion("LINE"));
    const std::string before = question.substr(0, question.find("LINE"));
    const std::string after = question.substr(question.find("LINE") + 4);
    const std::string seen = withoutIsolates(services.shown[0].text);
    // A view into `seen`, which must therefore live until the last check.
    std::string_view shown = seen;
    ASSERT_TRUE(shown.starts_with(before) && shown.ends_with(after)) << services.shown[0].text.substr(0, 80);
    shown = shown.substr(before.size(), shown.size() - before.size() - after.size());
    ASSERT_TRUE(shown.starts_with("x"));
    shown.remove_prefix(1);
    const std::size_t head = takeRepeats(shown, c.shown);
    const std::string_view noteStart = "\xE2\x80\xA6\r\n\r\n(";
    const std::string_view noteEnd = " characters of this line are not shown here)\r\n\r\n\xE2\x80\xA6";
    ASSERT_TRUE(shown.starts_with(noteStart));
    shown.remove_prefix(noteStart.size());
    const std::string_view leftOut = shown.substr(0, shown.find(noteEnd));
    // Has to come before the next cut: with the note's end missing, leftOut would be all the rest,
    // and removing more than that is undefined.
    ASSERT_NE(shown.find(noteEnd), std::string_view::npos);
    shown.remove_prefix(leftOut.size() + noteEnd.size());
    const std::size_t tail = takeRepeats(shown, c.shown);
    EXPECT_EQ(shown, "y");

    // Digits in groups of three, as "1,234,567", and every character accounted for.
    std::string digits;
    for (std::size_t at = 0; at < leftOut.size(); ++at) {
        // Counted from the right, every fourth place is a comma: in "134,466", of seven
        // characters, that is index 3.
        if ((leftOut.size() - at) % 4 == 0) {
            EXPECT_EQ(leftOut[at], ',') << leftOut;
        } else {
            digits += leftOut[at];
        }
    }
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(head + std::stoull(digits) + tail, c.count);
    // About 32 KiB of the file's bytes at each end, no more, and short of it by less than a character.
    const std::size_t unit = c.encoding.unitSize();
    const std::size_t k = c.character.size();
    // The "x" or "y" counts towards its end, and the head is rounded down to whole characters
    // while the tail is rounded up. With three-byte characters, 10922 fit in the head (1 + 32766 =
    // 32767 bytes), and the tail needs 10923 (32770 bytes). Of 100000 characters, 78155 are then
    // left out.
    EXPECT_LE(unit + head * k, 32768u);
    EXPECT_GT(unit + head * k + k, 32768u);
    EXPECT_GE(tail * k + unit, 32768u);
    EXPECT_LT(tail * k + unit, 32768u + k);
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
