#pragma once
// A deliberately literal sort to check the engine against: it reads the byte-order mark, splits
// the rest into lines, asks about every line without a TAB, then makes one pass per tab position,
// highest first.

#include "engine_fixture.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The encodings the model decodes; a system of the C library under a UTF-8 locale is modelled as UTF-8.
enum class ModelEncoding { Utf8, ShiftJis, SingleByte, Utf16LittleEndian, Utf16BigEndian };

struct ModelLine {
    std::string bytes;
    unsigned long long tabPosition;
};

struct ModelRun {
    ModelEncoding fileEncoding = ModelEncoding::Utf8;  // what the mark names, or the system's
    bool refused = false;                      // UTF-32: nothing asked, nothing written
    std::vector<std::string> questionedLines;  // raw bytes, in the order asked
    bool stopped = false;                      // a question was answered Cancel
    std::string output;                        // meaningful unless stopped or refused
};

// The lines of text after a byte-order mark, in the file's encoding.
std::vector<ModelLine> modelLines(std::string_view text, ModelEncoding encoding);
ModelRun modelSort(std::string_view file, ModelEncoding systemEncoding, const std::vector<int>& answers);

// The message boxes a run like this one shows: its questions, then the success message unless it
// stopped, or the refusal of UTF-32.
std::vector<ShownMessage> modelMessages(const ModelRun& run, const std::filesystem::path& inputName,
                                        const std::filesystem::path& outputName);

}  // namespace testing_support
