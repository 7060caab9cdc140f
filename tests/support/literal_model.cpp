#include "literal_model.h"

#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace testing_support {

namespace {

// Bytes taken by the character at p: a well-formed character, or one byte of anything else.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up start no character and get need 0.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned need = b(0) < 0x80 ? 1 : b(0) >= 0xC0 && b(0) < 0xE0 ? 2 : b(0) >= 0xE0 && b(0) < 0xF0 ? 3
                  : b(0) >= 0xF0 && b(0) < 0xF8 ? 4 : 0;
    // This test comes before any later byte is read, so a character cut off by the end of the line
    // counts as single bytes and nothing is read past it.
    if (need <= 1 || i + need > s.size()) return 1;
    // The shift leaves just the lead byte's payload bits: for need 3 the mask is 0x0F, so 0xE3
    // gives 3.
    unsigned long cp = b(0) & (0x7F >> need);
    for (unsigned k = 1; k < need; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 1;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Indexed by need, the smallest code point that length may hold. The bytes E0 80 80 decode to
    // 0, below 0x800, so the first is taken alone; ED A0 80 decodes to the surrogate 0xD800 and is
    // turned down as well.
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    return need;
}

// Goes by byte ranges alone and does not ask whether the pair is an assigned character. The bytes
// 82 A0 make one character, but in 82 09 the second byte is no trail byte, so the lead stands
// alone and the TAB is still found.
std::size_t shiftJisLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) || i + 1 >= s.size()) return 1;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

bool isUtf16(ModelEncoding encoding) {
    return encoding == ModelEncoding::Utf16LittleEndian || encoding == ModelEncoding::Utf16BigEndian;
}

// The 16-bit unit at byte i, or -1 for a lone byte at the end.
long unitAt(std::string_view s, std::size_t i, ModelEncoding encoding) {
    // The index may lie past the end, since callers ask for the unit after the last one; that too
    // gives -1, which matches no surrogate range and no control character.
    if (i + 1 >= s.size()) return -1;
    const auto first = static_cast<unsigned char>(s[i]);
    const auto second = static_cast<unsigned char>(s[i + 1]);
    return encoding == ModelEncoding::Utf16LittleEndian ? first | (second << 8) : (first << 8) | second;
}

// Four bytes only for a high surrogate followed by a low one; a lone surrogate counts as one
// character of two bytes, and an odd last byte as one of its own.
std::size_t utf16Length(std::string_view s, std::size_t i, ModelEncoding encoding) {
    const long unit = unitAt(s, i, encoding);
    if (unit < 0) return 1;
    const long next = unitAt(s, i + 2, encoding);
    return unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF ? 4 : 2;
}

std::size_t characterLength(std::string_view s, std::size_t i, ModelEncoding encoding) {
    switch (encoding) {
    case ModelEncoding::Utf8:
        return utf8Length(s, i);
    case ModelEncoding::ShiftJis:
        return shiftJisLength(s, i);
    case ModelEncoding::SingleByte:
        return 1;
    default:
        return utf16Length(s, i, encoding);
    }
}

bool isControl(std::string_view s, std::size_t i, char control, ModelEncoding encoding) {
    // UTF-16 compares the whole unit, so a unit such as 0x0D09 is neither a TAB nor a CR although
    // it holds both bytes.
    return isUtf16(encoding) ? unitAt(s, i, encoding) == control : s[i] == control;
}

// Counts from 1 and includes the TAB itself; 0 means the line has none. In UTF-8 the bytes E3 81
// 82 09 give 2, one character and then the TAB, and E3 09 gives 2 as well, the broken lead
// counting as a character.
unsigned long long tabPositionOf(std::string_view line, ModelEncoding encoding) {
    unsigned long long characters = 0;
    for (std::size_t i = 0; i < line.size();) {
        ++characters;
        if (isControl(line, i, '\t', encoding)) return characters;
        i += characterLength(line, i, encoding);
    }
    return 0;
}

std::string lineEnd(ModelEncoding encoding) {
    switch (encoding) {
    case ModelEncoding::Utf16LittleEndian:
        // The explicit length is needed because the literal holds zero bytes, at which the string
        // would otherwise end.
        return std::string("\r\0\n\0", 4);
    case ModelEncoding::Utf16BigEndian:
        return std::string("\0\r\0\n", 4);
    default:
        return "\r\n";
    }
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Encodes whatever it is given and does not check for surrogates, so callers must keep them out.
// For example 0x3042 becomes E3 81 82.
std::string utf8Of(unsigned long codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// A character of Shift_JIS beyond ASCII and the half-width katakana, as the system's table of the
// code page has it; empty when the table lacks it. The table is the system's data, looked up one
// character at a time, so that the model never relies on how the engine converts a whole line.
class ShiftJisTable {
public:
    ShiftJisTable();
    ~ShiftJisTable();
    // A copy would share the iconv descriptor, and both destructors would close it.
    ShiftJisTable(const ShiftJisTable&) = delete;
    ShiftJisTable& operator=(const ShiftJisTable&) = delete;
    std::string character(std::string_view bytes) const;

private:
#ifndef _WIN32
    iconv_t converter_;
#endif
};

#ifdef _WIN32
ShiftJisTable::ShiftJisTable() = default;
ShiftJisTable::~ShiftJisTable() = default;

std::string ShiftJisTable::character(std::string_view bytes) const {
    wchar_t wide[4];
    // The flag makes the call fail on bytes the code page lacks instead of putting a substitute
    // character, so the caller gets the empty string it tests for.
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 4);
    if (units <= 0) return {};
    char utf8[16];
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
    return std::string(utf8, static_cast<std::size_t>(length > 0 ? length : 0));
}
#else
ShiftJisTable::ShiftJisTable() : converter_(iconv_open("UTF-8", "CP932")) {
    // A C library without CP932's table (musl, as in a wasm build) has Shift_JIS's, which the
    // engine then decodes with too.
    if (converter_ == reinterpret_cast<iconv_t>(-1)) converter_ = iconv_open("UTF-8", "SHIFT_JIS");
    // A constructor that throws leaves no object to destroy, so the destructor never closes an
    // invalid descriptor.
    if (converter_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("the system has no table of CP932");
}
ShiftJisTable::~ShiftJisTable() { iconv_close(converter_); }

std::string ShiftJisTable::character(std::string_view bytes) const {
    // iconv wants a pointer to non-const input, hence the copy.
    std::string in(bytes);
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char utf8[16];
    char* to = utf8;
    std::size_t toLeft = sizeof utf8;
    // One descriptor serves every call, so it is put back to its initial state, lest a character
    // that failed affect the next.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || fromLeft != 0) return {};
    return std::string(utf8, static_cast<std::size_t>(to - utf8));
}
#endif

// Every control character but LF as its picture: NUL as U+2400, and so on to U+241F; DEL as U+2421.
std::string withControlPictures(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        const unsigned code = static_cast<unsigned char>(c);
        if (code == '\n' || (code >= 0x20 && code != 0x7F)) {
            out += c;
        } else {
            out += utf8Of(code == 0x7F ? 0x2421 : 0x2400 + code);
        }
    }
    return out;
}

// The line as its question shows it, in UTF-8: each character decoded, and each byte that
// starts no character the encoding has shown as U+FFFD, the next character starting after it.
std::string shownText(std::string_view line, ModelEncoding encoding) {
    std::string shown;
    if (isUtf16(encoding)) {
        std::size_t i = 0;
        for (; i + 1 < line.size(); i += 2) {
            const long unit = unitAt(line, i, encoding);
            const long next = unitAt(line, i + 2, encoding);
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                shown += utf8Of(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                shown += kReplacement;
            } else {
                shown += utf8Of(static_cast<unsigned long>(unit));
            }
        }
        if (i < line.size()) shown += kReplacement;  // an odd byte at the end
        return withControlPictures(shown);
    }
    std::optional<ShiftJisTable> table;
    if (encoding == ModelEncoding::ShiftJis) table.emplace();
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const std::size_t length = characterLength(line, i, encoding);
        std::string character;
        if (byte < 0x80 || encoding == ModelEncoding::SingleByte) {
            character = utf8Of(byte);  // ASCII, or ISO-8859-1, whose bytes are the first 256 code points
        } else if (encoding == ModelEncoding::Utf8) {
            if (length > 1) character = std::string(line.substr(i, length));
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            character = utf8Of(0xFF61 + (byte - 0xA1));  // half-width katakana
        } else {
            character = table->character(line.substr(i, length));
        }
        if (character.empty()) {
            shown += kReplacement;
            ++i;
        } else {
            shown += character;
            i += length;
        }
    }
    return withControlPictures(shown);
}

// Whether the whole file, mark included, is UTF-32: whole units of four bytes in the mark's byte
// order, each a Unicode scalar value.
bool isUtf32(std::string_view file) {
    if (file.size() % 4 != 0) return false;
    const bool bigEndian = file[0] == '\0';
    for (std::size_t i = 0; i < file.size(); i += 4) {
        unsigned long value = 0;
        for (int k = 0; k < 4; ++k) {
            const int at = bigEndian ? k : 3 - k;
            value = value * 256 + static_cast<unsigned char>(file[i + static_cast<std::size_t>(at)]);
        }
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    return true;
}

}  // namespace

// A line ends at CR, with an LF straight after it taken along; an LF elsewhere stays in the line
// as an ordinary character. Text after the last CR is a line too, but a CR at the very end starts
// no further empty line: "a", CR, "b" and "a", CR, "b", CR both give two lines.
std::vector<ModelLine> modelLines(std::string_view text, ModelEncoding encoding) {
    const std::size_t unit = isUtf16(encoding) ? 2 : 1;
    std::vector<ModelLine> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < text.size();) {
        if (isControl(text, i, '\r', encoding)) {
            lines.push_back({current, tabPositionOf(current, encoding)});
            current.clear();
            pending = false;
            i += unit;
            if (i < text.size() && isControl(text, i, '\n', encoding)) i += unit;
        } else {
            // In UTF-16 an odd byte at the end is kept as part of the last line.
            const std::size_t take = std::min(unit, text.size() - i);
            current.append(text.substr(i, take));
            pending = true;
            i += take;
        }
    }
    if (pending) lines.push_back({current, tabPositionOf(current, encoding)});
    return lines;
}

ModelRun modelSort(std::string_view file, ModelEncoding systemEncoding, const std::vector<int>& answers) {
    ModelRun run;
    run.fileEncoding = systemEncoding;
    using namespace std::string_view_literals;
    const bool utf32Mark = file.starts_with("\xFF\xFE\0\0"sv) || file.starts_with("\0\0\xFE\xFF"sv);
    if (utf32Mark && isUtf32(file)) {
        run.refused = true;
        return run;
    }
    std::size_t markLength = 0;
    if (file.starts_with("\0\0\xFE\xFF"sv)) {
        // not UTF-32 after all: no mark
    } else if (file.starts_with("\xEF\xBB\xBF"sv)) {
        markLength = 3;
        run.fileEncoding = ModelEncoding::Utf8;
    } else if (file.starts_with("\xFF\xFE"sv)) {
        markLength = 2;
        run.fileEncoding = ModelEncoding::Utf16LittleEndian;
    } else if (file.starts_with("\xFE\xFF"sv)) {
        markLength = 2;
        run.fileEncoding = ModelEncoding::Utf16BigEndian;
    }
    const std::string_view mark = file.substr(0, markLength);
    std::string_view text = file.substr(mark.size());
    // An odd byte at the end of UTF-16 text is half a character: no line's, it goes last.
    std::string_view halfCharacter;
    if (isUtf16(run.fileEncoding) && text.size() % 2 != 0) {
        halfCharacter = text.substr(text.size() - 1);
        text.remove_suffix(1);
    }
    const std::vector<ModelLine> lines = modelLines(text, run.fileEncoding);
    unsigned long long highest = 1;
    std::size_t answer = 0;
    for (const ModelLine& line : lines) {
        if (line.tabPosition == 0) {
            run.questionedLines.push_back(line.bytes);
            const int given = answer < answers.size() ? answers[answer++] : 1;
            if (given == 2) {
                run.stopped = true;
                return run;
            }
        }
        if (line.tabPosition > highest) highest = line.tabPosition;
    }
    run.output = std::string(mark);
    for (unsigned long long k = highest + 1; k-- > 0;) {
        for (const ModelLine& line : lines) {
            if (line.tabPosition == k) run.output += line.bytes + lineEnd(run.fileEncoding);
        }
    }
    run.output += halfCharacter;
    return run;
}

std::vector<ShownMessage> modelMessages(const ModelRun& run, const std::filesystem::path& inputName,
                                        const std::filesystem::path& outputName) {
    if (run.refused) {
        return {{sorting::kOkOnly, shownName(inputName) +
                                       "\r\nis UTF-32 text, which this program cannot read; save it as UTF-8 or UTF-16 "
                                       "and sort it again.\r\nNothing was saved, and no file was changed."}};
    }
    std::vector<ShownMessage> messages;
    for (const std::string& line : run.questionedLines) {
        messages.push_back(
            {sorting::kOkCancelQuestion, noTabQuestion(shownText(line, run.fileEncoding))});
    }
    if (!run.stopped) {
        messages.push_back({sorting::kOkOnly, shownName(outputName) + " was successfully sorted and saved."});
    }
    return messages;
}

}  // namespace testing_support
