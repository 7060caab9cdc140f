/*
 * Loads a whole glossary into one string, then walks it with the line scanner or with memchr for
 * carriage returns. Either walk moves past each find, adds to a count and leaves it in one shared
 * volatile. Loading falls in phase 0 and the walk in phase 1, so the two can be compared.
 */
#include "scan_alone.h"

#include "text/line_scan.h"

#include <cstring>
#include <fstream>

namespace {
std::string heldInMemory(const std::filesystem::path& glossary) {
    std::string text(std::filesystem::file_size(glossary), '\0');
    std::ifstream in(glossary, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read leaves gcount below the size asked for; the cut drops the zero bytes after it.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The count goes out through here, so that the work that gave it cannot be left out.
volatile std::size_t counted;
}  // namespace

const std::vector<std::string>& inMemoryPhases() {
    static const std::vector<std::string> names{"into memory", "scan"};
    return names;
}

bool scanInMemory(const std::filesystem::path& glossary, PhaseMarks& marks) {
    const std::string text = heldInMemory(glossary);
    const sorting::TextEncoding encoding = sorting::TextEncoding::utf8();
    std::vector<sorting::ScannedLine> lines(512);  // as many as the readings take at once
    marks.enter(1);
    const sorting::LineScanner scanner(encoding);
    std::size_t found = 0;
    for (std::size_t at = 0; at < text.size();) {
        const sorting::ScanResult scanned = scanner.scan(std::string_view(text).substr(at), true, lines.data(), lines.size());
        // Without a line there may be no progress either, and the loop could go round for ever.
        if (scanned.lines == 0) return false;
        found += scanned.lines;
        at += scanned.bytes;
    }
    counted = found;
    return found > 0;
}

bool searchLineEndsInMemory(const std::filesystem::path& glossary, PhaseMarks& marks) {
    const std::string text = heldInMemory(glossary);
    marks.enter(1);
    std::size_t found = 0;
    // After a CR at index 9 of 100 bytes, `at` is 10 and 90 bytes are left.
    for (const char* at = text.data(); const void* cr = std::memchr(at, '\r', text.size() - (at - text.data()));) {
        ++found;
        at = static_cast<const char*>(cr) + 1;
    }
    counted = found;
    return found > 0;
}
