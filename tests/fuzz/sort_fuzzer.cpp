// Random bytes through the engine and through the literal model: any difference in the output,
// the questions or the closing message stops the fuzzer. The same bytes also go through the block
// scan of lines and the scan a line at a time, in every encoding: any difference stops it too.

#include "engine_fixture.h"
#include "literal_model.h"
#include "text/line_scan.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace testing_support;

namespace {
[[noreturn]] void differ(const char* what, const std::string& input) {
    std::fprintf(stderr, "engine and model differ in %s for input %s\n", what, printable(input).c_str());
    std::abort();
}

// Both scans of `text`, before and at its end, with room for a few lines and for all.
void scanBothWays(const std::string& text) {
    static const sorting::TextEncoding kEncodings[] = {
        sorting::TextEncoding::utf8(), sorting::TextEncoding::shiftJis(), sorting::TextEncoding::utf16(false),
        sorting::TextEncoding::utf16(true), sorting::TextEncoding::singleByte("ISO-8859-1")};
    for (const auto& encoding : kEncodings) {
        const sorting::LineScanner scanner(encoding);
        for (const bool atEnd : {false, true}) {
            for (const std::size_t room : {std::size_t{3}, text.size() + 1}) {
                std::vector<sorting::ScannedLine> fast(room), plain(room);
                const auto fastFound = scanner.scan(text, atEnd, fast.data(), room);
                const auto plainFound = sorting::scanLinesOneByOne(text, atEnd, encoding, plain.data(), room);
                fast.resize(fastFound.lines);
                plain.resize(plainFound.lines);
                if (fastFound != plainFound || fast != plain) {
                    std::fprintf(stderr, "the block scan and the scan a line at a time differ in %s for input %s\n",
                                 encoding.name.c_str(), printable(text).c_str());
                    std::abort();
                }
            }
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scanBothWays(std::string(reinterpret_cast<const char*>(data), size));
    if (size < 2) return 0;
    // The first two bytes choose the system's encoding, a byte-order mark, the read block, the
    // round, the threads and the answers.
    const bool shiftJis = data[0] & 1;
    static const std::string kMarks[] = {"", "", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", std::string("\xFF\xFE\0\0", 4),
                                         std::string("\0\0\xFE\xFF", 4)};
    const std::string& mark = kMarks[(data[0] >> 1) & 7];
    sorting::SortOptions options;
    options.readBlockSize = 1 + (data[0] >> 4) % 16 * 3;
    options.roundSize = 1 + data[1] % 64;
    options.threads = 1 + (data[1] >> 6);  // 1 to 4 threads, even on a short file
    options.partSizeAtLeast = 1;
    std::vector<int> answers;
    for (int bit = 0; bit < 8; ++bit) answers.push_back((data[1] >> bit) & 1 ? sorting::kAnswerOk : sorting::kAnswerCancel);
    answers.resize(16, sorting::kAnswerOk);
    const std::string input = mark + std::string(reinterpret_cast<const char*>(data + 2), size - 2);

    static const TemporaryFolder folder;
    const auto inputName = folder.write("fuzz.txt", input);
    const auto outputName = folder.path() / "fuzz_sorted.txt";
    std::error_code ignored;
    std::filesystem::remove(outputName, ignored);

    const auto encoding = shiftJis ? sorting::TextEncoding::shiftJis() : sorting::TextEncoding::utf8();
    ScriptedServices services(encoding, answers);
    const auto outcome = sorting::runSortCommand(inputName, services, options);
    const ModelRun expected = modelSort(input, shiftJis ? ModelEncoding::ShiftJis : ModelEncoding::Utf8, answers);

    if (services.shown != modelMessages(expected, inputName, outputName)) differ("messages", input);
    if (expected.stopped != (outcome == sorting::SortOutcome::Stopped)) differ("outcome", input);
    if (expected.refused != (outcome == sorting::SortOutcome::Failed)) differ("refusal", input);
    const bool written = !expected.stopped && !expected.refused;
    if (written && readBytes(outputName) != expected.output) differ("output", input);
    if (!written && std::filesystem::exists(outputName)) differ("output left by a run that saved nothing", input);
    return 0;
}
