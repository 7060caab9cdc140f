/*
 * Writes made-up glossaries of three kinds: mixed lines, one line for every length, and lengths
 * spread evenly. Each generator builds a line in a reused string and hands it to a GlossaryFile,
 * which must be closed explicitly at the end for a failed close to be thrown. The random numbers
 * start from the same state in every call, so the same arguments give the same bytes, and a mixed
 * glossary has the same lines in either encoding.
 */
#include "glossary_generator.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {
// The state must not be zero: shifts and exclusive ors would then yield zero forever.
struct XorShift {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives 0 to n - 1; `n` must be above 0, as it divides.
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};
// Appends a character below U+10000.
void append(std::string& text, unsigned code, GlossaryEncoding encoding, std::uint64_t& utf8Size) {
    // Counted as UTF-8 whichever encoding is written, so that generateGlossary stops after the
    // same line in both. One or three bytes are enough, as the callers pass ASCII or codes from
    // 0x3041 up.
    utf8Size += code < 0x80 ? 1 : 3;
    if (encoding == GlossaryEncoding::Utf16LittleEndian) {
        // Low byte first: U+3042 becomes 42 30.
        text += static_cast<char>(code & 0xFF);
        text += static_cast<char>(code >> 8);
    } else if (code < 0x80) {
        text += static_cast<char>(code);
    } else {
        // Four, six and six bits: U+3042 becomes E3 81 82.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Opened for writing, and closed with its errors reported.
class GlossaryFile {
public:
    explicit GlossaryFile(const std::filesystem::path& file) : name_(file), out_(std::fopen(file.c_str(), "wb")) {
        if (!out_) throw std::runtime_error("cannot create " + file.string());
    }
    ~GlossaryFile() {
        // Still open here only when an exception has kept close() from being reached.
        if (out_) std::fclose(out_);
    }
    GlossaryFile(const GlossaryFile&) = delete;
    GlossaryFile& operator=(const GlossaryFile&) = delete;

    void write(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out_); }
    void close() {
        // The member is emptied before the result is looked at, so that the destructor does not
        // close the file again after the throw.
        const bool failed = std::fclose(std::exchange(out_, nullptr)) != 0;
        if (failed) throw std::runtime_error("cannot write " + name_.string());
    }

private:
    std::filesystem::path name_;
    std::FILE* out_;
};

// An ASCII line: `sourceLength` letters, a TAB, a short target, CR LF.
void writeAsciiLine(GlossaryFile& out, std::string& line, unsigned sourceLength, XorShift& random) {
    line.assign(sourceLength, 'a');
    for (char& c : line) c = static_cast<char>('a' + random.below(26));
    line += '\t';
    const unsigned target = 5 + random.below(40);
    for (unsigned i = 0; i < target; ++i) line += static_cast<char>('a' + random.below(26));
    line += "\r\n";
    out.write(line);
}
}  // namespace

void generateGlossary(const std::filesystem::path& file, std::uint64_t utf8Bytes, GlossaryEncoding encoding) {
    GlossaryFile out(file);
    if (encoding == GlossaryEncoding::Utf16LittleEndian) out.write("\xFF\xFE");
    XorShift random;
    std::string line;
    std::uint64_t written = 0;  // as UTF-8
    // Lines are written whole, so the last one may carry the total past `utf8Bytes`.
    for (std::uint64_t n = 0; written < utf8Bytes; ++n) {
        line.clear();
        const unsigned characters = 1 + random.below(120);
        const bool japanese = random.below(3) == 0;
        for (unsigned i = 0; i < characters; ++i) {
            // hiragana, three bytes in UTF-8
            append(line, japanese ? 0x3041 + random.below(0x60) : 'a' + random.below(26), encoding, written);
        }
        if (n % 2000 != 1999) {
            append(line, '\t', encoding, written);
            const unsigned target = 5 + random.below(40);
            for (unsigned i = 0; i < target; ++i) append(line, 'a' + random.below(26), encoding, written);
        }
        append(line, '\r', encoding, written);
        append(line, '\n', encoding, written);
        out.write(line);
    }
    out.close();
}

void generateDistinctLengths(const std::filesystem::path& file, unsigned lengths) {
    std::vector<unsigned> order(lengths);
    for (unsigned i = 0; i < lengths; ++i) order[i] = i + 1;
    XorShift random;
    // Swaps each place, from the last down, with a random one at or before it, so every length
    // stays in exactly once.
    for (unsigned i = lengths; i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    GlossaryFile out(file);
    std::string line;
    for (const unsigned length : order) writeAsciiLine(out, line, length, random);
    out.close();
}

void generateSpread(const std::filesystem::path& file, std::uint64_t bytes, unsigned longest) {
    GlossaryFile out(file);
    XorShift random;
    std::string line;
    // The string still holds the line just written, and in ASCII its size is its bytes in the
    // file.
    for (std::uint64_t written = 0; written < bytes; written += line.size()) {
        writeAsciiLine(out, line, 1 + random.below(longest), random);
    }
    out.close();
}
