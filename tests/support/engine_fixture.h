#pragma once
// Real files in a fresh temporary folder, and message boxes answered from a script.

#include "platform/system_files.h"
#include "sort_command.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ShownMessage {
    int style;
    std::string text;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

// For failure output: a box as its style and its text, escaped.
void PrintTo(const ShownMessage& message, std::ostream* out);

// Answers each question with the next scripted answer, OK once the script runs out.
class ScriptedServices : public sorting::SortServices {
public:
    explicit ScriptedServices(sorting::TextEncoding encoding, std::vector<int> answers = {})
        : encoding_(std::move(encoding)), answers_(std::move(answers)) {}

    int messageBox(const std::string& text, int style) override;
    void endProgram() override { ++endings; }
    const sorting::TextEncoding& textEncoding() const override { return encoding_; }
    std::unique_ptr<sorting::OutputFile> newOutputFile() override { return sorting::newSystemOutputFile(systemFiles); }

    std::vector<ShownMessage> shown;
    sorting::SystemFileSettings systemFiles;  // how the system's output file may be made
    int endings = 0;
    std::function<void()> whileAsking;  // runs while a question is open, as a user could meanwhile

private:
    sorting::TextEncoding encoding_;
    std::vector<int> answers_;
    std::size_t nextAnswer_ = 0;
};

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;
    // The names of the entries, sorted, to show that nothing was left behind.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The question the Sort command asks about a line without a TAB, shown as `line`.
// A name or a line as every message shows it: each of its paragraphs between U+2068 and U+2069,
// its own unmatched isolates balanced inside.
std::string isolatedText(std::string_view utf8);
// The full name of a file as a message shows it.
std::string shownName(const std::filesystem::path& name);
std::string noTabQuestion(std::string_view line);

// A glossary of `lines` lines whose source parts have every length from 1 to 97 characters, for
// tests that need a file large enough to take a while.
std::string glossaryOfLines(std::size_t lines);

// A glossary of `lines` lines whose source parts have 1 to `lengths` characters, with a line
// without a TAB wherever the line's number leaves 3 divided by `questionEvery`; with `loneCrs`,
// every fourth line ends in a lone CR.
struct GlossaryWithQuestions {
    std::string bytes;
    std::vector<std::string> withoutTab;  // in file order, as their questions show them
};
GlossaryWithQuestions glossaryWithQuestions(std::size_t lines, std::size_t questionEvery, std::size_t lengths,
                                            bool loneCrs);
// Such a glossary of at least `bytes` bytes, in whole lines.
std::string glossaryOfAtLeast(std::size_t bytes);

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);
std::string printable(std::string_view bytes);  // for failure output: escapes control and high bytes

}  // namespace testing_support

namespace sorting {
void PrintTo(SortOutcome outcome, std::ostream* out);
}  // namespace sorting
