// Characters are counted on decoded text; bytes that do not decode count one each, and a TAB
// byte is always a TAB.

#include "text/text_encoding.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string_view>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace {

struct PositionCase {
    const char* name;
    bool shiftJis;
    std::string line;
    std::uint64_t tabPosition;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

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
    // a, 😀 as a surrogate pair, a lone high surrogate, z, an odd final byte; then big-endian
    const std::string utf16 = std::string("a\0\x3D\xD8\x00\xDE\x00\xD8z\0\x41", 11);
    const std::string utf16be = std::string("\0a\xD8\x3D\xDE\x00\xD8\x00\0z\x41", 11);
    for (const auto& [text, encoding, expected] :
         {std::tuple{utf8, sorting::TextEncoding::utf8(), 6u}, std::tuple{sjis, sorting::TextEncoding::shiftJis(), 6u},
          std::tuple{utf16, sorting::TextEncoding::utf16(false), 5u},
          std::tuple{utf16be, sorting::TextEncoding::utf16(true), 5u}}) {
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

TEST(CharacterCounter, Utf16RunsWithoutSurrogatesAndWithThemAtEveryOffset) {
    // Long runs take the four-units-at-a-time path; a pair anywhere in them still counts once.
    for (const bool bigEndian : {false, true}) {
        const auto encoding = sorting::TextEncoding::utf16(bigEndian);
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string text;
            for (std::size_t i = 0; i < 21; ++i) {
                const std::string unit = i == at ? "\x3D\xD8\x00\xDE" : "\x42\x30";
                for (std::size_t k = 0; k < unit.size(); k += 2) {
                    text += bigEndian ? unit[k + 1] : unit[k];
                    text += bigEndian ? unit[k] : unit[k + 1];
                }
            }
            text += bigEndian ? std::string("\0\t", 2) : std::string("\t\0", 2);
            EXPECT_EQ(sorting::tabPosition(text, encoding), 22u) << "pair at " << at << (bigEndian ? " big" : " little");
        }
    }
}

TEST(DisplayText, Utf16ShowsPairsAndMarksWhatDoesNotDecode) {
    // あ, 😀, a lone low surrogate, an odd byte
    EXPECT_EQ(sorting::displayText(std::string("\x42\x30\x3D\xD8\x00\xDE\x00\xDCx", 9), sorting::TextEncoding::utf16(false)),
              "\xE3\x81\x82\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sorting::displayText(std::string("\x30\x42\0a", 4), sorting::TextEncoding::utf16(true)), "\xE3\x81\x82" "a");
}

TEST(DisplayText, UndecodableBytesShowAsReplacementCharacters) {
    EXPECT_EQ(sorting::displayText("a\xFF" "b\xE3\x81", sorting::TextEncoding::utf8()),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sorting::displayText("\x82\xA0" "a", sorting::TextEncoding::shiftJis()), "\xE3\x81\x82" "a");
    // A lead byte before a byte that cannot be its trail is a character of its own, and so is that byte.
    EXPECT_EQ(sorting::displayText("\x82" "0\x82 ", sorting::TextEncoding::shiftJis()), "\xEF\xBF\xBD" "0\xEF\xBF\xBD ");
    // A lead and trail the code page has no character for show one mark for the lead; the next
    // character starts at the trail, here the lead of あ.
    EXPECT_EQ(sorting::displayText("\x85\x82\xA0", sorting::TextEncoding::shiftJis()), "\xEF\xBF\xBD\xE3\x81\x82");
}

#ifndef _WIN32
// The first call reads the locale the program set at start-up; later calls give the same whatever
// the locale is then, and no call changes it. Each case is a child process of its own, whose first
// call it is; locales the system lacks are made for it from the C library's sources.
struct LocaleCase {
    const char* name;
    const char* locale;
    const char* source;   // made with localedef from these, or nullptr: one the C library has
    const char* charmap;
    sorting::EncodingKind kind;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

const LocaleCase kLocales[] = {
    {"CUtf8", "C.UTF-8", nullptr, nullptr, sorting::EncodingKind::Utf8},
    {"CTakenAsUtf8", "C", nullptr, nullptr, sorting::EncodingKind::Utf8},
    {"Latin1", "en_US.ISO-8859-1", "en_US", "ISO-8859-1", sorting::EncodingKind::SingleByte},
    {"ShiftJis", "ja_JP.SJIS", "ja_JP", "SHIFT_JIS", sorting::EncodingKind::DoubleByte},
    {"EucJpThroughTheCLibrary", "ja_JP.EUC-JP", "ja_JP", "EUC-JP", sorting::EncodingKind::CLibrary},
};

enum Verdict { Right = 0, OtherKind, LocaleChanged, FollowedALaterLocale, NoSuchLocale };

// In the child: the program sets `locale`, while its environment names another.
Verdict firstCall(const LocaleCase& c) {
    ::setenv("LC_ALL", std::string_view(c.locale) == "C" ? "C.UTF-8" : "C", 1);
    if (std::setlocale(LC_CTYPE, c.locale) == nullptr) return NoSuchLocale;
    const sorting::TextEncoding& first = sorting::systemTextEncoding();
    if (first.kind != c.kind) return OtherKind;
    if (std::string_view(std::setlocale(LC_CTYPE, nullptr)) != c.locale) return LocaleChanged;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const sorting::TextEncoding& later = sorting::systemTextEncoding();
    if (&later != &first || later.kind != c.kind) return FollowedALaterLocale;
    return Right;
}

class SystemTextEncoding : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SystemTextEncoding, IsTheProgramsLocaleReadOnce) {
    const LocaleCase& c = GetParam();
    const std::filesystem::path made = std::filesystem::temp_directory_path() / ("sort-sources-locales-" + std::to_string(::getpid()));
    if (c.source != nullptr) {
        std::filesystem::create_directories(made);
        const std::string command = "localedef -c -i " + std::string(c.source) + " -f " + c.charmap + " " +
                                    (made / c.locale).string() + " >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());  // 1 with a mere warning
        if (!std::filesystem::exists(made / c.locale)) GTEST_SKIP() << "localedef cannot make " << c.locale;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (c.source != nullptr) ::setenv("LOCPATH", made.c_str(), 1);
        ::_exit(firstCall(c));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::remove_all(made);
    ASSERT_TRUE(WIFEXITED(status));
    const char* verdicts[] = {"right", "another kind of encoding", "the call changed the program's locale",
                              "a later call followed a later locale", "no such locale"};
    EXPECT_STREQ(verdicts[WEXITSTATUS(status)], verdicts[Right]);
}

INSTANTIATE_TEST_SUITE_P(Locales, SystemTextEncoding, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });
#endif
