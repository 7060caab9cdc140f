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

unsigned long long tabPositionOf(std::string_view line, ModelEncoding encoding) {
    unsigned long long characters = 0;
    for (std::size_t i = 0; i < line.size();) {
        ++characters;
        if (line[i] == '\t') return characters;
        i += encoding == ModelEncoding::Utf8 ? utf8Length(line, i) : shiftJisLength(line, i);
    }
    return 0;
}

}  // namespace

std::vector<ModelLine> modelLines(std::string_view file, ModelEncoding encoding) {
    std::vector<ModelLine> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r') {
            lines.push_back({current, tabPositionOf(current, encoding)});
            current.clear();
            pending = false;
            if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
        } else {
            current += file[i];
            pending = true;
        }
    }
    if (pending) lines.push_back({current, tabPositionOf(current, encoding)});
    return lines;
}

ModelRun modelSort(std::string_view file, ModelEncoding encoding, const std::vector<int>& answers) {
    ModelRun run;
    const std::vector<ModelLine> lines = modelLines(file, encoding);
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
    for (unsigned long long k = highest + 1; k-- > 0;) {
        for (const ModelLine& line : lines) {
            if (line.tabPosition == k) run.output += line.bytes + "\r\n";
        }
    }
    return run;
}

std::vector<ShownMessage> modelMessages(const ModelRun& run, const sorting::TextEncoding& encoding,
                                        const std::filesystem::path& outputName) {
    std::vector<ShownMessage> messages;
    for (const std::string& line : run.questionedLines) {
        messages.push_back({sorting::kOkCancelQuestion, "No tab is found in the line [" +
                                                            sorting::displayText(line, encoding) +
                                                            "] which can not be descended. Continue or not?"});
    }
    if (!run.stopped) {
        messages.push_back({sorting::kOkOnly, outputName.string() + " was successfully sorted and saved."});
    }
    return messages;
}

}  // namespace testing_support
