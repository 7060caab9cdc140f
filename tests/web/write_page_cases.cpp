// Writes the rounds of the generated differential table that the browser page can meet, with what
// the literal model expects of each, as one JSON file for the page's table in the browsers.
//
// The page reads an unmarked file as UTF-8, or as code page 932 where the browser's language is
// Japanese, and any file by its byte-order mark; so it meets every round of the UTF-8, Shift_JIS
// and C library (UTF-8) systems, and the rounds of the single-byte one whose mark decides. It knows files by
// name alone: the messages name glossary.txt and glossary_sorted.txt. The shapes of reading of a
// round are the engine's options, which the page does not take: it sorts each file as it always does.
//
// Bytes and texts are base64, so that the file is plain ASCII whatever a round holds.

#include "generated_table.h"
#include "literal_model.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

using namespace testing_support;

namespace {

std::string base64(std::string_view bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned long group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

// How the page is told to read an unmarked file for this round, or nothing when it meets no such file.
std::optional<std::string> pageEncodingOf(const TableSystem& system, const GeneratedRound& round) {
    switch (system.encoding.model) {
    case ModelEncoding::Utf8:
        return "utf-8";
    case ModelEncoding::ShiftJis:
        return "cp932";
    default: {
        // Where a mark decides (or refuses the file), whatever the system's encoding; 00 00 FE FF
        // before what is no UTF-32 is no mark, and the system's encoding reads that file.
        const ModelRun run = modelSort(round.input, system.encoding.model, {});
        if (run.refused || run.fileEncoding != system.encoding.model) return "utf-8";
        return std::nullopt;
    }
    }
}

const char* outcomeOf(const ModelRun& run) {
    if (run.refused) return "Failed";
    return run.stopped ? "Stopped" : "Sorted";
}

void writeCase(std::ostream& out, int seed, const TableSystem& system, const GeneratedRound& round,
               const std::string& encoding) {
    const ModelRun run = modelSort(round.input, system.encoding.model, round.answers);
    out << "{\"seed\":" << seed << ",\"round\":" << round.round << ",\"system\":\"" << system.name << "\",\"mark\":\""
        << (markOf(round.input) != nullptr ? markOf(round.input) : "no mark") << "\",\"encoding\":\"" << encoding << "\",\"input\":\""
        << base64(round.input) << "\",\"answers\":[";
    for (std::size_t i = 0; i < round.answers.size(); ++i) out << (i > 0 ? "," : "") << round.answers[i];
    out << "],\"outcome\":\"" << outcomeOf(run) << "\",\"messages\":[";
    const std::vector<ShownMessage> messages = modelMessages(run, "glossary.txt", "glossary_sorted.txt");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        out << (i > 0 ? "," : "") << "{\"style\":" << messages[i].style << ",\"text\":\"" << base64(messages[i].text)
            << "\"}";
    }
    out << "],\"output\":";
    if (run.stopped || run.refused) {
        out << "null";
    } else {
        out << '"' << base64(run.output) << '"';
    }
    out << '}';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_page_cases FILE.json\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "{\"cases\":[\n";
    std::size_t written = 0;
    for (int seed = 0; seed < kTableSeeds; ++seed) {
        const TableSystem& system = tableSystemOf(seed);
        for (const GeneratedRound& round : generatedRounds(seed)) {
            const std::optional<std::string> encoding = pageEncodingOf(system, round);
            if (!encoding) continue;
            if (written++ > 0) out << ",\n";
            writeCase(out, seed, system, round, *encoding);
        }
    }
    out << "\n]}\n";
    out.close();
    if (!out) {
        std::cerr << "write_page_cases: could not write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "write_page_cases: " << written << " cases in " << argv[1] << '\n';
    return 0;
}
