// Files that begin with a byte-order mark: read in the encoding the mark names, whatever the
// system's is, with the mark kept first in the output and never counted or moved.

#include "engine_fixture.h"
#include "sort_table.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace testing_support;
using namespace std::string_literals;
using sorting::kAnswerCancel;
using sorting::kAnswerOk;
using sorting::kOkCancelQuestion;
using sorting::kOkOnly;

namespace {

// UTF-16 little-endian text from ASCII, each character one unit.
std::string le(std::string_view ascii) {
    // The argument is a view made from a plain literal, which ends at its first zero byte; rows
    // that need U+0000 therefore join it on as a separate `s` literal.
    std::string out;
    for (const char c : ascii) {
        out += c;
        // The high byte of an ASCII character is zero and comes second here: "a\t" becomes 61 00
        // 09 00.
        out += '\0';
    }
    return out;
}

// The same with the zero high byte first: "a\t" becomes 00 61 00 09.
std::string be(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

// The marks must stay above kCases, whose initialisers join them to the text: globals of one
// source file are initialised in the order they are defined.
const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kLittleMark = "\xFF\xFE";
const std::string kBigMark = "\xFE\xFF";

// Rows fill the fields by position, so a new field belongs at the end with a default, as readBlock
// has, or every row must change.
struct MarkCase {
    const char* name;
    // True makes CP932 the system's encoding, which the mark must override. In the UTF-8 row the
    // six bytes before "\tjp" are two characters, so that TAB is at 3 and "abc" with its TAB at 4
    // goes first; counted as CP932 they would be four, putting the TAB at 5 and reversing the
    // order.
    bool shiftJisSystem;
    std::string input;
    // One answer for each entry in `questions`; both are empty where every line has a TAB.
    std::vector<int> answers;
    std::vector<std::string> questions;  // lines as shown, in UTF-8
    std::string output;                  // empty: nothing saved (a Cancel)
    // One row lowers this to 12 bytes, so that its 26 bytes of input do not fit in one block.
    std::size_t readBlock = std::size_t{1} << 20;
};

// GoogleTest finds this by argument-dependent lookup, so it must share MarkCase's namespace;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

// Expected outputs put the line with the furthest TAB first: in the first row "abcd" has it at 5
// and "a" at 2, so they swap. A line without a TAB brings a question and, after an OK, goes last.
const MarkCase kCases[] = {
    {"Utf8MarkStaysFirstAndIsNotCounted", false, kUtf8Mark + "a\tfirst\r\nabcd\tsecond\r\n", {}, {},
     kUtf8Mark + "abcd\tsecond\r\na\tfirst\r\n"},
    {"Utf8MarkOnly", false, kUtf8Mark, {}, {}, kUtf8Mark},
    {"Utf8MarkThenCrLfIsAnEmptyFirstLine", false, kUtf8Mark + "\r\nab\tx\r\n", {kAnswerOk}, {""},
     kUtf8Mark + "ab\tx\r\n\r\n"},
    {"QuestionShowsTheLineWithoutTheMark", false, kUtf8Mark + "no tab\r\n", {kAnswerCancel}, {"no tab"}, ""},
    {"Utf8MarkOverridesAShiftJisSystem", true, kUtf8Mark + "\xE6\x97\xA5\xE6\x9C\xAC\tjp\r\nabc\tx\r\n", {}, {},
     kUtf8Mark + "abc\tx\r\n\xE6\x97\xA5\xE6\x9C\xAC\tjp\r\n"},
    {"Utf16LittleEndian", false, kLittleMark + le("ab\tx\r\nabcd\ty\r\n\tz\r\n"), {}, {},
     kLittleMark + le("abcd\ty\r\nab\tx\r\n\tz\r\n")},
    {"Utf16BigEndian", false, kBigMark + be("ab\tx\r\nabcd\ty\r\n\tz"), {}, {}, kBigMark + be("abcd\ty\r\nab\tx\r\n\tz\r\n")},
    {"Utf16MarkOnly", false, kLittleMark, {}, {}, kLittleMark},
    {"Utf16MarkThenCrLfIsAnEmptyFirstLine", false, kLittleMark + le("\r\na\tb"), {kAnswerOk}, {""},
     kLittleMark + le("a\tb\r\n\r\n")},
    {"Utf16LoneCrEndsALineLoneLfDoesNot", false, kLittleMark + le("a\tb\rab\nc\td\n"), {}, {},
     kLittleMark + le("ab\nc\td\n\r\na\tb\r\n")},
    {"Utf16CrLfSplitAcrossTwoReads", false, kLittleMark + le("abc\tx\r\nd\ty\r\n"), {}, {},
     kLittleMark + le("abc\tx\r\nd\ty\r\n"), 12},
    {"Utf16SurrogatePairCountsOnce", false,
     kLittleMark + "\x3D\xD8\x00\xDE" + le("\tpair\r\nab\tx\r\n"), {}, {},
     kLittleMark + le("ab\tx\r\n") + "\x3D\xD8\x00\xDE" + le("\tpair\r\n")},
    {"Utf16UnpairedSurrogateCountsOnce", false, kLittleMark + "\x00\xD8"s + le("a\tx\r\nabc\ty\r\n"), {}, {},
     kLittleMark + le("abc\ty\r\n") + "\x00\xD8"s + le("a\tx\r\n")},
    {"Utf16BytesThatLookLikeTabAndCrInsideUnits", false, kLittleMark + "\x09\x0D\x0D\x09" + le("\tq\r\nabc\tr\r\n"), {}, {},
     kLittleMark + le("abc\tr\r\n") + "\x09\x0D\x0D\x09" + le("\tq\r\n")},
    // An odd last byte is half a character: it goes after the last line, where it shifts none.
    {"Utf16HalfCharacterAtTheEndGoesLastAndShiftsNoLine", false, kLittleMark + le("a\tb\r\nabc\tz") + "A", {}, {},
     kLittleMark + le("abc\tz\r\na\tb\r\n") + "A"},
    {"Utf16HalfCharacterAloneIsNoLine", false, kLittleMark + le("a\tb\r\n") + "Z", {}, {}, kLittleMark + le("a\tb\r\n") + "Z"},
    {"Utf16BigEndianHalfCharacterGoesLast", false, kBigMark + be("a\tb\r\nabc\tz\r\n") + "A", {}, {},
     kBigMark + be("abc\tz\r\na\tb\r\n") + "A"},
    // FF FE 00 00 is UTF-32's mark only where the whole file decodes as UTF-32.
    {"Utf16BeginningWithU0000OfOddUnitsIsNotUtf32", false, kLittleMark + "\0\0"s + le("\tx\r\nab\ty"), {}, {},
     kLittleMark + le("ab\ty\r\n") + "\0\0"s + le("\tx\r\n")},
    {"Utf16BeginningWithU0000ThatDoesNotDecodeAsUtf32", false, kLittleMark + "\0\0"s + le("\tx\r\nabc\ty"), {}, {},
     kLittleMark + le("abc\ty\r\n") + "\0\0"s + le("\tx\r\n")},
    {"Utf32BigEndianMarkThatDoesNotDecodeIsNoMark", false, "\0\0\xFE\xFF" "ab\tx\r\nabcdefgh\ty\r\n"s, {}, {},
     "abcdefgh\ty\r\n\0\0\xFE\xFF" "ab\tx\r\n"s},
    {"Utf16QuestionShowsJapaneseDecoded", false, kLittleMark + "\xE5\x65\x2C\x67" + le("\r\n"), {kAnswerCancel},
     {"\xE6\x97\xA5\xE6\x9C\xAC"}, ""},
    {"Utf16OnAShiftJisSystem", true, kLittleMark + "\xE5\x65\x2C\x67\x9E\x8A" + le("\tjp\r\nabcd\tx\r\nab\ty\r\n"), {}, {},
     kLittleMark + le("abcd\tx\r\n") + "\xE5\x65\x2C\x67\x9E\x8A" + le("\tjp\r\nab\ty\r\n")},
};

class MarkCases : public ::testing::TestWithParam<MarkCase> {};

}  // namespace

TEST_P(MarkCases, OutputAndMessages) {
    const MarkCase& c = GetParam();
    sorting::SortOptions options;
    options.readBlockSize = c.readBlock;
    // An empty `output` becomes nullopt, so a row cannot expect an empty file to be saved.
    expectSortShows(c.input, c.shiftJisSystem ? sorting::TextEncoding::shiftJis() : sorting::TextEncoding::utf8(),
                    c.answers, c.questions, c.output.empty() ? std::nullopt : std::optional(c.output), options);
}

// GoogleTest builds test names from `name`, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Glossaries, MarkCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ByteOrderMark, Utf32IsRefusedAndNothingIsWritten) {
    // The `s` suffix keeps the zero bytes; as a plain literal the second text would be empty. Each
    // is 12 bytes: the mark, "a" and a TAB, four bytes apiece.
    for (const std::string& contents : {"\xFF\xFE\0\0" "a\0\0\0\t\0\0\0"s, "\0\0\xFE\xFF" "\0\0\0a\0\0\0\t"s}) {
        // The checks below do not stop the loop, so the trace tells which of the two texts failed.
        SCOPED_TRACE(printable(contents));
        const TemporaryFolder folder;
        const auto input = folder.write("glossary.txt", contents);
        // An earlier result already stands under the output's name, so a refusal that overwrote or
        // removed it would show in the checks below.
        writeBytes(folder.path() / "glossary_sorted.txt", "old\r\n");
        ScriptedServices services(sorting::TextEncoding::utf8());
        EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Failed);
        // Comparing the whole list also proves that no second message or question appeared.
        EXPECT_EQ(services.shown,
                  (std::vector<ShownMessage>{{kOkOnly, shownName(input) +
                                                           "\r\nis UTF-32 text, which this program cannot read; save it as "
                                                           "UTF-8 or UTF-16 and sort it again.\r\nNothing was saved, and "
                                                           "no file was changed."}}));
        EXPECT_EQ(services.endings, 0);
        // Exactly the two files made above: no temporary or partial output may stay behind.
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        EXPECT_EQ(readBytes(input), contents);
        EXPECT_EQ(readBytes(folder.path() / "glossary_sorted.txt"), "old\r\n");
    }
}
