#pragma once
// How the bytes of a line are counted as characters. Lines are copied byte for byte;
// only the counting decodes, so bytes the code page cannot decode still reach the output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorting {

enum class EncodingKind {
    Utf8,        // code points; each malformed byte counts as one
    DoubleByte,  // lead byte + trail byte is one character (Shift_JIS / CP932 and kin)
    SingleByte,  // every byte is a character
    CLibrary,    // the C library's multibyte functions under the current locale
    Utf16LittleEndian,  // code points of 16-bit units; a surrogate pair counts once
    Utf16BigEndian,
};

struct TextEncoding {
    EncodingKind kind = EncodingKind::SingleByte;
    std::string name;                         // codeset, for display conversion on POSIX
    unsigned codePage = 0;                    // code page, for display conversion on Windows; 932 is CP932 anywhere
    std::array<bool, 256> isLead{};           // DoubleByte only
    std::array<bool, 256> isTrail{};          // DoubleByte only

    static TextEncoding utf8();
    static TextEncoding shiftJis();           // CP932
    static TextEncoding singleByte(std::string name);
    static TextEncoding cLibrary(std::string name);
    static TextEncoding utf16(bool bigEndian);

    bool isUtf16() const { return kind == EncodingKind::Utf16LittleEndian || kind == EncodingKind::Utf16BigEndian; }
    // Bytes of one code unit: TAB, CR and LF take this many, and a line starts at a multiple of it.
    std::size_t unitSize() const { return isUtf16() ? 2 : 1; }
    // CR LF in this encoding, which ends every line of the output.
    std::string_view lineEnd() const;
};

std::size_t findUtf16Control(std::string_view bytes, char control, const TextEncoding& encoding);
bool startsWithUtf16Control(std::string_view bytes, char control, const TextEncoding& encoding);

// Where the code unit of the control character `control` (TAB, CR or LF) first stands in `bytes`,
// which start at a unit boundary; npos when it is not there. Called for every line: inline.
inline std::size_t findControl(std::string_view bytes, char control, const TextEncoding& encoding) {
    return encoding.isUtf16() ? findUtf16Control(bytes, control, encoding) : bytes.find(control);
}
// Where the unit of `control` last stands in `bytes`; npos when it is not there.
std::size_t findLastControl(std::string_view bytes, char control, const TextEncoding& encoding);
// Whether `bytes` begin with the unit of `control`.
inline bool startsWithControl(std::string_view bytes, char control, const TextEncoding& encoding) {
    if (encoding.isUtf16()) return startsWithUtf16Control(bytes, control, encoding);
    return !bytes.empty() && bytes[0] == control;
}

// The encoding of the system's text files: the codeset of the locale the program set at start-up
// (QApplication sets the user's) on POSIX, the ANSI code page on Windows. Read on the first call,
// which is to come before other threads run, and never again; it changes no locale.
const TextEncoding& systemTextEncoding();

// Converts bytes of the given encoding to UTF-8 for showing them; undecodable bytes become U+FFFD.
std::string displayText(std::string_view bytes, const TextEncoding& encoding);
// The same for a system code page; each system provides its own.
std::string codePageDisplayText(std::string_view bytes, const TextEncoding& encoding);

// Appends UTF-8 bytes with each malformed byte replaced by U+FFFD.
void appendValidUtf8(std::string& out, std::string_view bytes);
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Counts the characters of a run of bytes that arrives in pieces (a line longer than a read block).
// A multibyte character split between two pieces counts once.
class CharacterCounter {
public:
    explicit CharacterCounter(const TextEncoding& encoding) : encoding_(&encoding) {}
    void add(std::string_view bytes);
    // The count of everything added since the last finish; bytes of an unfinished sequence count one each.
    std::uint64_t finish();
    // Bytes at the end of what was added that wait for the rest of their character.
    std::size_t pending() const { return carryLength_; }

private:
    static constexpr std::size_t kMaxSequence = 16;
    const TextEncoding* encoding_;
    std::uint64_t count_ = 0;
    unsigned char carry_[kMaxSequence] = {};
    std::size_t carryLength_ = 0;
};

// The characters in `bytes`; the bytes of an unfinished sequence at the end count one each.
std::uint64_t characterCount(std::string_view bytes, const TextEncoding& encoding);
// The longest beginning of `bytes` made of whole characters, in bytes; adds its characters to `count`.
std::size_t wholeCharacters(std::string_view bytes, const TextEncoding& encoding, std::uint64_t& count);

// The sort key of a line: 1 + the characters before its first TAB, or 0 without a TAB.
std::uint64_t tabPosition(std::string_view line, const TextEncoding& encoding);

}  // namespace sorting
