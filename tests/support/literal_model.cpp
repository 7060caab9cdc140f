#include "literal_model.h"

namespace testing_support {

namespace {

// Bytes taken by the character at p: a well-formed character, or one byte of anything else.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned need = b(0) < 0x80 ? 1 : b(0) >= 0xC0 && b(0) < 0xE0 ? 2 : b(0) >= 0xE0 && b(0) < 0xF0 ? 3
                  : b(0) >= 0xF0 && b(0) < 0xF8 ? 4 : 0;
    if (need <= 1 || i + need > s.size()) return 1;
    unsigned long cp = b(0) & (0x7F >> need);
    for (unsigned k = 1; k < need; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 1;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    return need;
}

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
    if (i + 1 >= s.size()) return -1;
    const auto first = static_cast<unsigned char>(s[i]);
    const auto second = static_cast<unsigned char>(s[i + 1]);
    return encoding == ModelEncoding::Utf16LittleEndian ? first | (second << 8) : (first << 8) | second;
}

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
    return isUtf16(encoding) ? unitAt(s, i, encoding) == control : s[i] == control;
}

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
        return std::string("\r\0\n\0", 4);
    case ModelEncoding::Utf16BigEndian:
        return std::string("\0\r\0\n", 4);
    default:
        return "\r\n";
    }
}

sorting::TextEncoding engineEncoding(ModelEncoding encoding) {
    switch (encoding) {
    case ModelEncoding::Utf8:
        return sorting::TextEncoding::utf8();
    case ModelEncoding::ShiftJis:
        return sorting::TextEncoding::shiftJis();
    case ModelEncoding::SingleByte:
        return sorting::TextEncoding::singleByte("ISO-8859-1");
    case ModelEncoding::Utf16LittleEndian:
        return sorting::TextEncoding::utf16(false);
    case ModelEncoding::Utf16BigEndian:
        break;
    }
    return sorting::TextEncoding::utf16(true);
}

}  // namespace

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
    if (file.starts_with("\xFF\xFE\0\0"sv) || file.starts_with("\0\0\xFE\xFF"sv)) {
        run.refused = true;
        return run;
    }
    std::size_t markLength = 0;
    if (file.starts_with("\xEF\xBB\xBF"sv)) {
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
    const std::vector<ModelLine> lines = modelLines(file.substr(mark.size()), run.fileEncoding);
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
    return run;
}

std::vector<ShownMessage> modelMessages(const ModelRun& run, const std::filesystem::path& inputName,
                                        const std::filesystem::path& outputName) {
    if (run.refused) {
        return {{sorting::kOkOnly, inputName.string() +
                                       "\r\nis UTF-32 text, which this program cannot read; save it as UTF-8 or UTF-16 "
                                       "and sort it again.\r\nNothing was saved, and no file was changed."}};
    }
    std::vector<ShownMessage> messages;
    for (const std::string& line : run.questionedLines) {
        messages.push_back(
            {sorting::kOkCancelQuestion, noTabQuestion(sorting::displayText(line, engineEncoding(run.fileEncoding)))});
    }
    if (!run.stopped) {
        messages.push_back({sorting::kOkOnly, outputName.string() + " was successfully sorted and saved."});
    }
    return messages;
}

}  // namespace testing_support
