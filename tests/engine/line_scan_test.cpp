// The block scan finds the lines and tab positions that a search and a count a line at a time
// find: for every encoding, valid text or not, wherever the 64-byte blocks fall.

#include "text/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace sorting {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ScannedLine itself. In the unnamed namespace below, a failed comparison would not print the
// three fields by name.
void PrintTo(const ScannedLine& line, std::ostream* out) {
    *out << "{length " << line.length << ", tab position " << line.tabPosition << ", terminator " << line.terminator
         << "}";
}
}  // namespace sorting

namespace {

using sorting::ScannedLine;
using sorting::TextEncoding;

// Besides the system's: a double-byte code page whose lead and trail bytes lie in many ranges.
enum class Encoding { Utf8, ShiftJis, Utf16LittleEndian, Utf16BigEndian, SingleByte, ScatteredDoubleByte };

// The case tables name an encoding by its enumerator, and each test turns that into a TextEncoding
// here when it runs.
TextEncoding encodingOf(Encoding which) {
    switch (which) {
    case Encoding::Utf8:
        return TextEncoding::utf8();
    case Encoding::ShiftJis:
        return TextEncoding::shiftJis();
    case Encoding::Utf16LittleEndian:
        return TextEncoding::utf16(false);
    case Encoding::Utf16BigEndian:
        return TextEncoding::utf16(true);
    case Encoding::SingleByte:
        return TextEncoding::singleByte("ISO-8859-1");
    // The one enumerator without a factory call leaves the switch and gets its tables from the
    // code below.
    case Encoding::ScatteredDoubleByte:
        break;
    }
    // Starting from Shift-JIS keeps whatever else a double-byte encoding carries; the loop then
    // overwrites both byte tables for all 256 values.
    TextEncoding scattered = TextEncoding::shiftJis();
    for (int b = 0; b < 256; ++b) {
        // Leads lie in three separate ranges, so 0x85 to 0x87 and 0x90 to 0x9F begin no pair
        // although they may end one.
        scattered.isLead[b] = (b >= 0x81 && b <= 0x84) || (b >= 0x88 && b <= 0x8F) || b >= 0xA0;
        // 0xA0 and 0xC0 are the reverse: leads that can't be trails. Tab, CR and LF lie below
        // 0x40, so none of them can be taken as the second half of a pair.
        scattered.isTrail[b] = b >= 0x40 && b != 0x7F && b != 0xA0 && b != 0xC0;
    }
    return scattered;
}

// Text of 16-bit units in the byte order asked for.
std::string utf16(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        // For U+3042 low is 0x42 and high is 0x30, giving the bytes 42 30 in little-endian order
        // and 30 42 in big-endian order.
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
std::string le(std::u16string_view units) { return utf16(units, false); }
std::string be(std::u16string_view units) { return utf16(units, true); }

// ASCII text in the encoding's code units.
std::string ascii(const std::string& text, Encoding which) {
    if (which != Encoding::Utf16LittleEndian && which != Encoding::Utf16BigEndian) return text;
    // Each char is widened to one unit, which is right for ASCII only: where char is signed, a
    // byte from 0x80 up would become a unit of 0xFF80 or more.
    return utf16(std::u16string(text.begin(), text.end()), which == Encoding::Utf16BigEndian);
}

struct ScanCase {
    const char* name;
    Encoding encoding;
    std::string text;
    // False means that more text may follow, so an unterminated last line, or one whose CR is the
    // very last unit, isn't expected among the lines.
    bool atEnd;
    // Length and terminator count bytes, and length leaves the terminator out. The tab position
    // counts characters from 1, with 0 for no tab. Three Japanese characters in UTF-8, a tab and
    // an x give length 3 * 3 + 2 = 11 and tab position 4. CR LF is 2 bytes, or 4 in UTF-16; a line
    // ended by the end of the text has terminator 0.
    std::vector<ScannedLine> lines;  // {length, tab position, terminator}
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// Must stay above kCases, whose initializer reads it: objects of one source file are initialized
// in order. Two runs of 100 around one three-byte character put the tab at 100 + 1 + 100 + 1 = 202
// in a line of 205 bytes.
const std::string kLongAscii(100, 'a');

// In broken UTF-8 each byte that belongs to no valid sequence counts as one character: E3 81
// before a tab puts the tab at 3, not 2. Double-byte text pairs from the left, so 81 81 81 is a
// pair and a single byte, and the tab after it is at 3 as well. Text holding zero bytes needs an
// explicit length, because a plain literal would end at the first one.
const ScanCase kCases[] = {
    {"LinesEndedByCrLfLoneCrAndNothing", Encoding::Utf8, "ab\tx\r\ncd\tyy\rlast\tz", true, {{4, 3, 2}, {5, 3, 1}, {6, 5, 0}}},
    {"ALoneLfIsPartOfTheLine", Encoding::Utf8, "a\nb\tc\r\nno tab\nstill\r\n", true, {{5, 4, 2}, {12, 0, 2}}},
    {"OnlyTheFirstTabCounts", Encoding::Utf8, "a\tb\tc\r\n\tfirst\r\n", true, {{5, 2, 2}, {6, 1, 2}}},
    {"EmptyLines", Encoding::Utf8, "\r\n\r\r\n", true, {{0, 0, 2}, {0, 0, 1}, {0, 0, 2}}},
    {"BeforeTheEndTheLastLineWaits", Encoding::Utf8, "a\tb\r\nlast\tz", false, {{3, 2, 2}}},
    {"BeforeTheEndACrInTheLastByteWaitsForItsLf", Encoding::Utf8, "a\tb\r\nc\td\r", false, {{3, 2, 2}}},
    {"AtTheEndACrInTheLastByteIsALoneCr", Encoding::Utf8, "a\tb\r\nc\td\r", true, {{3, 2, 2}, {3, 2, 1}}},
    {"ThreeJapaneseCharacters", Encoding::Utf8, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tx\r\n", true, {{11, 4, 2}}},
    {"FourByteCharacter", Encoding::Utf8, "\xF0\x9F\x98\x80\tx\r\n", true, {{6, 2, 2}}},
    {"LongSourceAcrossBlocks", Encoding::Utf8, kLongAscii + "\xE6\x97\xA5" + kLongAscii + "\tx\r\n", true,
     {{205, 202, 2}}},
    {"StrayContinuationBytes", Encoding::Utf8, "\x80\xBF\tx\r\n", true, {{4, 3, 2}}},
    {"SequenceCutShortByTheTab", Encoding::Utf8, "\xE3\x81\tx\r\n\xE3\tx\r\n", true, {{4, 3, 2}, {3, 2, 2}}},
    {"SequenceCutShortByAnAsciiByte", Encoding::Utf8, "\xE3\x81z\xF0\x9F\x98z\tx", true, {{9, 8, 0}}},
    {"OverlongAndNeverValidBytes", Encoding::Utf8, "\xC0\xAF\xC1\xBF\xF5\x80\xFF\tx", true, {{9, 8, 0}}},
    {"SecondBytesOutsideTheirNarrowRanges", Encoding::Utf8,
     "\xE0\x80\x80\tE0\r\n\xED\xA0\x80\tED\r\n\xF0\x80\x80\x80\tF0\r\n\xF4\x90\x80\x80\tF4\r\n", true,
     {{6, 4, 2}, {6, 4, 2}, {7, 5, 2}, {7, 5, 2}}},
    {"EdgesOfTheNarrowRanges", Encoding::Utf8,
     "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\tx\r\n", true, {{16, 5, 2}}},
    {"SequenceCutByACrLeavesItsContinuationBytesToTheNextLine", Encoding::Utf8, "\xF0\x9F\r\n\x98\x80\tx\r\n", true,
     {{2, 0, 2}, {4, 3, 2}}},
    {"SequenceCutByALoneCr", Encoding::Utf8, "\xE3\r\x81\x82\tx", true, {{1, 0, 1}, {4, 3, 0}}},
    {"SequenceCutByACrRightBeforeTheContinuationByteItExpects", Encoding::Utf8, "\xE3\r\x81\tx", true,
     {{1, 0, 1}, {3, 2, 0}}},
    {"LongJapaneseRunThenBrokenPair", Encoding::Utf8,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\tx", true, {{22, 9, 0}}},
    {"ShiftJisThreeCharacters", Encoding::ShiftJis, "\x93\xFA\x96\x7B\x8C\xEA\tx\r\n", true, {{8, 4, 2}}},
    {"ShiftJisHalfWidthKatakana", Encoding::ShiftJis, "\xB1\xB2\tx\r\n", true, {{4, 3, 2}}},
    {"ShiftJisLeadThenTab", Encoding::ShiftJis, "\x82\tx\r\n", true, {{3, 2, 2}}},
    {"ShiftJisLeadThenCr", Encoding::ShiftJis, "\x82\r\n\x82\xA0\tx", true, {{1, 0, 2}, {4, 2, 0}}},
    {"ShiftJisBadTrail", Encoding::ShiftJis, "\xE0\x7F\tx", true, {{4, 3, 0}}},
    {"ShiftJisTrailMayBeAscii", Encoding::ShiftJis, "\x81\x40\x83\x41\tx", true, {{6, 3, 0}}},
    {"ShiftJisLeadsThatAreAlsoTrailsPairFromTheFirst", Encoding::ShiftJis,
     "\x81\x81\x81\tx\r\n\x81\x81\x81\x81\tx\r\n\x81\x81\x81\x41\tx\r\n", true, {{5, 3, 2}, {6, 3, 2}, {6, 3, 2}}},
    {"ShiftJisBytesThatBeginNoPair", Encoding::ShiftJis, "\x80\xA0\xFD\xFE\xFF\x40\tx", true, {{8, 7, 0}}},
    {"Utf16LittleEndianLines", Encoding::Utf16LittleEndian, le(u"ab\tx\r\ncd\r\nno tab\r\t"), true,
     {{8, 3, 4}, {4, 0, 4}, {12, 0, 2}, {2, 1, 0}}},
    {"Utf16BigEndianLines", Encoding::Utf16BigEndian, be(u"ab\tx\r\ncd\r\nno tab\r\t"), true,
     {{8, 3, 4}, {4, 0, 4}, {12, 0, 2}, {2, 1, 0}}},
    {"Utf16SurrogatePairCountsOnce", Encoding::Utf16LittleEndian, le(u"\U0001F600a\tx"), true, {{10, 3, 0}}},
    {"Utf16LoneSurrogatesCountOneEach", Encoding::Utf16BigEndian,
     be(u"\xD800\t1\r\n\xDC00\xD800\t2\r\n\xD800\xD800\xDC00\t3\r\n\xD800\xDC00\xDC00\t4"), true,
     {{6, 2, 4}, {8, 3, 4}, {10, 3, 4}, {10, 3, 0}}},
    {"Utf16ControlBytesOfOtherUnitsAreNoControls", Encoding::Utf16LittleEndian,
     std::string("\x09\x0D\x0D\x09\x41\x09\x00\x42\t\0x\0", 12), true, {{12, 5, 0}}},
    {"Utf16BeforeTheEndACrInTheLastUnitWaits", Encoding::Utf16BigEndian, be(u"a\tb\r\nc\r"), false, {{6, 2, 4}}},
    {"Utf16OddByteAtTheEnd", Encoding::Utf16LittleEndian, le(u"a\tb\r\n\t") + "\x0D", true, {{6, 2, 4}, {3, 1, 0}}},
    {"SingleByteEveryByteIsACharacter", Encoding::SingleByte, "\xE6\x97\xA5\tx\r\n\x80\r", true,
     {{5, 4, 2}, {1, 0, 1}}},
};

class LineScan : public ::testing::TestWithParam<ScanCase> {};

sorting::ScanResult scanWhole(const std::string& text, bool atEnd, const TextEncoding& encoding,
                              std::vector<ScannedLine>& lines) {
    // Every line but an unterminated last one uses up at least one terminator byte, so size + 1
    // entries can't run out, and an empty text still gets a buffer.
    lines.assign(text.size() + 1, {});
    const auto found = sorting::LineScanner(encoding).scan(text, atEnd, lines.data(), lines.size());
    // Dropping the entries that weren't filled lets a comparison of the vectors check the number
    // of lines too.
    lines.resize(found.lines);
    return found;
}

std::vector<ScannedLine> oneByOne(const std::string& text, bool atEnd, const TextEncoding& encoding) {
    std::vector<ScannedLine> lines(text.size() + 1);
    // The scan fills the buffer while the argument of resize is being evaluated; shrinking
    // afterwards keeps the entries at the front.
    lines.resize(sorting::scanLinesOneByOne(text, atEnd, encoding, lines.data(), lines.size()).lines);
    return lines;
}

}  // namespace

// Both scans are held against results written by hand, which catches a mistake they share. The
// random test below only compares one with the other and would miss it.
TEST_P(LineScan, FindsTheLinesAndTabPositionsWrittenOut) {
    const ScanCase& c = GetParam();
    const TextEncoding encoding = encodingOf(c.encoding);
    std::vector<ScannedLine> lines;
    scanWhole(c.text, c.atEnd, encoding, lines);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(oneByOne(c.text, c.atEnd, encoding), c.lines);
}

TEST_P(LineScan, FindsTheSameLinesWhereverTheBlocksFall) {
    const ScanCase& c = GetParam();
    const TextEncoding encoding = encodingOf(c.encoding);
    // A first line of every length up to past two blocks moves the case across the block bounds.
    for (std::size_t shift = 0; shift <= 140; ++shift) {
        const std::string text = ascii(std::string(shift, 'p') + "\r\n", c.encoding) + c.text;
        std::vector<ScannedLine> lines;
        scanWhole(text, c.atEnd, encoding, lines);
        // The added line is complete even when atEnd is false, so at least one line must come
        // back. Without this stop, begin() + 1 on an empty vector would be undefined.
        ASSERT_FALSE(lines.empty()) << "after a first line of " << shift;
        EXPECT_EQ(std::vector<ScannedLine>(lines.begin() + 1, lines.end()), c.lines) << "after a first line of " << shift;
    }
}

// Relies on every entry of kCases expecting at least one line, since c.lines[0] is read unchecked.
TEST_P(LineScan, StopsWhenItsRoomIsFull) {
    const ScanCase& c = GetParam();
    const TextEncoding encoding = encodingOf(c.encoding);
    std::vector<ScannedLine> lines(1);
    const auto found = sorting::LineScanner(encoding).scan(c.text, c.atEnd, lines.data(), 1);
    ASSERT_EQ(found.lines, 1u);
    EXPECT_EQ(lines[0], c.lines[0]);
    // The byte count must end right behind the reported line's terminator. For "ab\tx\r\ncd" that
    // is 4 + 2 = 6, the offset of "cd".
    EXPECT_EQ(found.bytes, c.lines[0].length + c.lines[0].terminator);
}

// The names become parts of test names, so each must be unique in its table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LineScan, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct RandomCase {
    const char* name;
    Encoding encoding;
    std::string alphabet;  // bytes the text is drawn from, each as likely
};
void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.name; }

// The explicit lengths keep the zero byte and what follows it. In UTF-16 that zero is what lets a
// tab, CR or LF unit form at all: with 10 equally likely bytes, a given unit comes up once in 100.
const RandomCase kRandom[] = {
    {"Utf8", Encoding::Utf8,
     std::string("\t\r\n\0a\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xE3\xED\xEF\xF0\xF4\xF5\xFF", 23)},
    {"ShiftJis", Encoding::ShiftJis, std::string("\t\r\n\0a\x40\x7E\x7F\x80\x81\x82\x9F\xA0\xB1\xDF\xE0\xFC\xFD\xFF", 19)},
    {"Utf16LittleEndian", Encoding::Utf16LittleEndian, std::string("\t\r\n\0a\xD8\xDB\xDC\xDF\x3D", 10)},
    {"Utf16BigEndian", Encoding::Utf16BigEndian, std::string("\t\r\n\0a\xD8\xDB\xDC\xDF\x3D", 10)},
    {"SingleByte", Encoding::SingleByte, std::string("\t\r\n\0a\x80\xFF", 7)},
    {"ScatteredDoubleByte", Encoding::ScatteredDoubleByte,
     std::string("\t\r\n\0a\x40\x7F\x80\x81\x85\x88\x9F\xA0\xC0\xFE\xFF", 16)},
};

class RandomText : public ::testing::TestWithParam<RandomCase> {};
}  // namespace

TEST_P(RandomText, BlockScanEqualsTheLineByLineOne) {
    const RandomCase& c = GetParam();
    const TextEncoding encoding = encodingOf(c.encoding);
    // The seed is fixed and the standard defines this generator's output, so a round number in a
    // failure message leads back to the same text.
    std::mt19937 random(23);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 299 bytes, from empty text to one reaching into a fifth block, and
        // odd lengths leave half a unit at the end of UTF-16 text.
        std::string text(random() % 300, '\0');
        for (char& byte : text) byte = c.alphabet[random() % c.alphabet.size()];
        for (const bool atEnd : {false, true}) {
            // Room for 1 or 3 lines can stop the scan partway through a block, while size + 1 lets
            // it run through the whole text.
            for (const std::size_t room : {std::size_t{1}, std::size_t{3}, text.size() + 1}) {
                std::vector<ScannedLine> fast(room), plain(room);
                const auto fastFound = sorting::LineScanner(encoding).scan(text, atEnd, fast.data(), room);
                const auto plainFound = sorting::scanLinesOneByOne(text, atEnd, encoding, plain.data(), room);
                fast.resize(fastFound.lines);
                plain.resize(plainFound.lines);
                ASSERT_EQ(fast, plain) << "round " << round << (atEnd ? ", at the end" : "") << ", room " << room;
                // Equal lines don't prove that both scans stopped at the same byte, so the
                // position is compared as well.
                ASSERT_EQ(fastFound.bytes, plainFound.bytes) << "round " << round;
            }
        }
    }
}

// Each encoding runs as its own test with a newly seeded generator, so a failure in one doesn't
// change the texts of another.
INSTANTIATE_TEST_SUITE_P(Encodings, RandomText, ::testing::ValuesIn(kRandom),
                         [](const auto& info) { return std::string(info.param.name); });
