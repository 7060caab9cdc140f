#pragma once
// A deliberately literal sort to check the engine against: it splits the bytes into lines,
// asks about every line without a TAB, then makes one pass per tab position, highest first.

#include "engine_fixture.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

enum class ModelEncoding { Utf8, ShiftJis };

struct ModelLine {
    std::string bytes;
    unsigned long long tabPosition;
};

struct ModelRun {
    std::vector<std::string> questionedLines;  // raw bytes, in the order asked
    bool stopped = false;                      // a question was answered Cancel
    std::string output;                        // meaningful unless stopped
};

std::vector<ModelLine> modelLines(std::string_view file, ModelEncoding encoding);
ModelRun modelSort(std::string_view file, ModelEncoding encoding, const std::vector<int>& answers);

// The message boxes a run like this one shows: its questions, then the success message unless it stopped.
std::vector<ShownMessage> modelMessages(const ModelRun& run, const sorting::TextEncoding& encoding,
                                        const std::filesystem::path& outputName);

}  // namespace testing_support
