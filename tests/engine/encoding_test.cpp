// Characters are counted on decoded text; bytes that do not decode count one each, and a TAB
// byte is always a TAB.

#include "text_encoding.h"

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

struct PositionCase {
    const char* name;
    bool shiftJis;
    std::string line;
    std::uint64_t tabPosition;
};

const PositionCase kPositions[] = {
    {"NoTab", false, "abc", 0},
    {"TabFirst", false, "\tabc", 1},
    {"AsciiSource", false, "abc\tx", 4},
    {"OnlyFirstTab", false, "a\tb\tc", 2},
    {"ThreeJapaneseUtf8", false, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tx", 4},
    {"FourByteUtf8", false, "\xF0\x9F\x98\x80\tx", 2},
    {"StrayContinuationBytes", false, "\x80\x80\tx", 3},
    {"TruncatedSequenceBeforeTab", false, "\xE3\x81\tx", 3},
    {"LeadByteThenTab", false, "\xE3\tx", 2},
    {"Overlong", false, "\xC0\xAF\tx", 3},
    {"Surrogate", false, "\xED\xA0\x80\tx", 4},
    {"BeyondUnicode", false, "\xF4\x90\x80\x80\tx", 5},
    {"FullWidthForms", false, "\xEF\xBC\x81\xEF\xBC\xA1\xE3\x81\x82\tx", 4},
    {"EdgesOfTheThreeByteRange", false, "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\tx", 5},
    {"LongJapaneseRunThenBrokenPair", false,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\tx", 9},
    {"ThreeJapaneseShiftJis", true, "\x93\xFA\x96\x7B\x8C\xEA\tx", 4},
    {"HalfWidthKatakana", true, "\xB1\xB2\tx", 3},
    {"ShiftJisLeadThenTab", true, "\x82\tx", 2},
    {"ShiftJisLeadAtEnd", true, "\x82", 0},
    {"ShiftJisBadTrail", true, "\xE0\x7F\tx", 3},
    {"ShiftJisTrailMayBeAscii", true, "\x81\x40\x83\x41\tx", 3},
};

class TabPositions : public ::testing::TestWithParam<PositionCase> {};

}  // namespace

TEST_P(TabPositions, CountCharactersBeforeTheFirstTab) {
    const auto& c = GetParam();
    const auto encoding = c.shiftJis ? sorting::TextEncoding::shiftJis() : sorting::TextEncoding::utf8();
    EXPECT_EQ(sorting::tabPosition(c.line, encoding), c.tabPosition);
}

INSTANTIATE_TEST_SUITE_P(Lines, TabPositions, ::testing::ValuesIn(kPositions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterCounter, ACharacterSplitBetweenPiecesCountsOnce) {
    const std::string utf8 = "a\xE6\x97\xA5\xF0\x9F\x98\x80z\xE3\x81";  // a 日 😀 z, then a broken pair
    const std::string sjis = "a\x93\xFA\x82\xA0\xB1z\x82";
    for (const auto& [text, encoding, expected] :
         {std::tuple{utf8, sorting::TextEncoding::utf8(), 6u}, std::tuple{sjis, sorting::TextEncoding::shiftJis(), 6u}}) {
        for (std::size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
            for (std::size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
                sorting::CharacterCounter counter(encoding);
                counter.add(std::string_view(text).substr(0, cut1));
                counter.add(std::string_view(text).substr(cut1, cut2 - cut1));
                counter.add(std::string_view(text).substr(cut2));
                EXPECT_EQ(counter.finish(), expected) << encoding.name << " cut at " << cut1 << ", " << cut2;
            }
        }
    }
}

TEST(DisplayText, UndecodableBytesShowAsReplacementCharacters) {
    EXPECT_EQ(sorting::displayText("a\xFF" "b\xE3\x81", sorting::TextEncoding::utf8()),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sorting::displayText("\x82\xA0" "a", sorting::TextEncoding::shiftJis()), "\xE3\x81\x82" "a");
}

#ifndef _WIN32
TEST(SystemTextEncoding, FollowsTheLocaleAndTakesTheCLocaleAsUtf8) {
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    for (const auto& [locale, kind] : {std::pair{"C.UTF-8", sorting::EncodingKind::Utf8},
                                       std::pair{"C", sorting::EncodingKind::Utf8}}) {
        ::setenv("LC_ALL", locale, 1);
        EXPECT_EQ(sorting::systemTextEncoding().kind, kind) << locale;
    }
    if (saved) {
        ::setenv("LC_ALL", previous.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_CTYPE, "");
}
#endif
