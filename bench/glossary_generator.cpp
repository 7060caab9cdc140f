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
}  // namespace

void generateGlossary(const std::filesystem::path& file, std::uint64_t bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + file.string());
    XorShift random;
    std::string line;
    std::uint64_t written = 0;
    for (std::uint64_t n = 0; written < bytes; ++n) {
        line.clear();
        const unsigned characters = 1 + random.below(120);
        const bool japanese = random.below(3) == 0;
        for (unsigned i = 0; i < characters; ++i) {
            if (japanese) {
                const unsigned code = 0x3041 + random.below(0x60);  // hiragana, three bytes in UTF-8
                line += static_cast<char>(0xE0 | (code >> 12));
                line += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                line += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                line += static_cast<char>('a' + random.below(26));
            }
        }
        if (n % 2000 != 1999) {
            line += '\t';
            const unsigned target = 5 + random.below(40);
            for (unsigned i = 0; i < target; ++i) line += static_cast<char>('a' + random.below(26));
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
}
