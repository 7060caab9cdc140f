/*
 * Supports tests with real files in a throwaway folder, scripted answers to message boxes,
 * generated glossaries and the exact text a message is expected to show. Expected questions are
 * built by passing the line through the same isolation as file names, so a change to that wrapping
 * alters both. The generators depend only on their arguments, which keeps runs repeatable. File
 * helpers work in binary and throw when a stream fails, while the printing helpers turn raw bytes
 * into readable failure output.
 */
#include "engine_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace testing_support {

// The box is recorded before anything else, so whileAsking already finds the open question last in
// shown. Boxes of another style use up no scripted answer. The answer is picked after whileAsking
// returns, so a question raised from inside it would take the earlier one.
int ScriptedServices::messageBox(const std::string& text, int style) {
    shown.push_back({style, text});
    if (style != sorting::kOkCancelQuestion) return sorting::kAnswerOk;
    if (whileAsking) whileAsking();
    return nextAnswer_ < answers_.size() ? answers_[nextAnswer_++] : sorting::kAnswerOk;
}

TemporaryFolder::TemporaryFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The clock value sets apart folders of different runs, and the atomic counter those made
    // within one clock tick of the same process.
    path_ = std::filesystem::temp_directory_path() /
            ("sort-sources-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. Owner
    // rights come back first, because a test may have taken them from the folder and its entries
    // could then not be removed.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::filesystem::path& name, std::string_view bytes) const {
    // An absolute name would replace path_ in this join, so names must be relative to stay inside
    // the folder.
    const std::filesystem::path file = path_ / name;
    writeBytes(file, bytes);
    return file;
}

std::vector<std::string> TemporaryFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Splits the text at paragraph separators, wraps each paragraph by itself and puts the separators
// back unchanged between them. Empty text still gives one empty pair, and "a\n" gives two, the
// second one empty.
std::string isolatedText(std::string_view utf8) {
    static const std::string kOpen = "\xE2\x81\xA8", kClose = "\xE2\x81\xA9";
    // CR LF has to come before the lone CR, since the first match wins; otherwise it would count
    // as two separators with an empty paragraph between.
    static const std::vector<std::string> kSeparators = {"\r\n", "\r", "\n", "\x1C", "\x1D", "\x1E", "\xC2\x85", "\xE2\x80\xA9"};
    static const std::vector<std::string> kOpeners = {"\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8"};
    std::vector<std::string> paragraphs(1);
    std::vector<std::string> separators;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto separator = std::find_if(kSeparators.begin(), kSeparators.end(),
                                            [&](const std::string& s) { return utf8.substr(i).starts_with(s); });
        if (separator != kSeparators.end()) {
            separators.push_back(*separator);
            paragraphs.emplace_back();
            i += separator->size();
        } else {
            paragraphs.back() += utf8[i++];
        }
    }
    std::string out;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        int open = 0, unopened = 0;
        const std::string& text = paragraphs[p];
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string_view rest = std::string_view(text).substr(i);
            if (std::any_of(kOpeners.begin(), kOpeners.end(), [&](const std::string& o) { return rest.starts_with(o); })) {
                ++open;
            } else if (rest.starts_with(kClose)) {
                // A closer with nothing open is counted apart, as a later opener can't match it. A
                // closer, "x" and an opener give unopened 1 and open 1, so one extra opener goes
                // in front and one extra closer behind.
                if (open > 0) --open; else ++unopened;
            }
        }
        out += kOpen;
        for (int i = 0; i < unopened; ++i) out += kOpen;
        out += text;
        for (int i = 0; i < open; ++i) out += kClose;
        out += kClose;
        if (p < separators.size()) out += separators[p];
    }
    return out;
}

std::string shownName(const std::filesystem::path& name) { return isolatedText(name.string()); }

std::string noTabQuestion(std::string_view line) {
    return "No tab is found in the line [" + isolatedText(line) + "] which can not be descended. Continue or not?";
}

std::string glossaryOfLines(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += std::string(1 + i % 97, 's') + "\t" + std::to_string(i) + "\r\n";
    return text;
}

GlossaryWithQuestions glossaryWithQuestions(std::size_t lines, std::size_t questionEvery, std::size_t lengths,
                                            bool loneCrs) {
    GlossaryWithQuestions glossary;
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line;
        if (i % questionEvery == 3) {
            line = "no tab " + std::to_string(i);
            glossary.withoutTab.push_back(line);
        } else {
            line = std::string(1 + i % lengths, static_cast<char>('a' + i % 26)) + "\t" + std::to_string(i);
        }
        glossary.bytes += line + (loneCrs && i % 4 == 0 ? "\r" : "\r\n");
    }
    return glossary;
}

// Repeats one block of 20000 lines, so the result can exceed the request by nearly a block, and
// its lines recur in each repetition. Zero bytes gives an empty glossary.
std::string glossaryOfAtLeast(std::size_t bytes) {
    const std::string block = glossaryOfLines(20000);
    std::string text;
    while (text.size() < bytes) text += block;
    return text;
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers both a failed open and a failed write, since writing to an unopened stream
    // leaves it in a failed state.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string printable(std::string_view bytes) {
    std::string out;
    // Unsigned, so that high bytes don't turn negative, which would pass the test for control
    // characters and print as more than two hex digits.
    for (const unsigned char c : bytes) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            // The backslash itself is escaped too, as \x5C, which keeps a real TAB distinct from a
            // typed backslash and "t".
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void PrintTo(const ShownMessage& message, std::ostream* out) {
    *out << "box " << message.style << " \"" << printable(message.text) << "\"";
}

}  // namespace testing_support

namespace sorting {
void PrintTo(SortOutcome outcome, std::ostream* out) {
    // Indexed by the outcome's numeric value, so the names must follow the order of the
    // enumerators, and a new outcome needs its name here.
    const char* names[] = {"Sorted", "NoFileChosen", "InputMissing", "Stopped", "Failed"};
    *out << names[static_cast<int>(outcome)];
}
}  // namespace sorting
