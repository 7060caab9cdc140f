#include "glossary_generator.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {
struct XorShift {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};
// Appends a character below U+10000.
void append(std::string& text, unsigned code, GlossaryEncoding encoding, std::uint64_t& utf8Size) {
    utf8Size += code < 0x80 ? 1 : 3;
    if (encoding == GlossaryEncoding::Utf16LittleEndian) {
        text += static_cast<char>(code & 0xFF);
        text += static_cast<char>(code >> 8);
    } else if (code < 0x80) {
        text += static_cast<char>(code);
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}  // namespace

void generateGlossary(const std::filesystem::path& file, std::uint64_t utf8Bytes, GlossaryEncoding encoding) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + file.string());
    if (encoding == GlossaryEncoding::Utf16LittleEndian) std::fwrite("\xFF\xFE", 1, 2, out);
    XorShift random;
    std::string line;
    std::uint64_t written = 0;  // as UTF-8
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
        std::fwrite(line.data(), 1, line.size(), out);
    }
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
}
