#include "literal_passes.h"

#include <cwchar>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// One line as a text-file line input reads it: up to a CR, taking a LF that follows as its pair.
bool readLine(std::ifstream& in, std::string& line) {
    if (in.peek() == std::ifstream::traits_type::eof()) return false;
    std::getline(in, line, '\r');
    if (in.peek() == '\n') in.get();
    return true;
}

// The tab position found the literal way: the whole line decoded to characters, then searched.
std::uint64_t decodedTabPosition(const std::string& line) {
    std::wstring decoded;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < line.size();) {
        wchar_t c = 0;
        std::size_t n = std::mbrtowc(&c, line.data() + i, line.size() - i, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            c = static_cast<wchar_t>(0xFFFD);  // an undecodable byte is one character
            n = 1;
            state = {};
        } else if (n == 0) {
            n = 1;
        }
        decoded += c;
        i += n;
    }
    const std::size_t tab = decoded.find(L'\t');
    return tab == std::wstring::npos ? 0 : tab + 1;
}

std::ifstream openInput(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + name.string());
    return in;
}

}  // namespace

void literalPassesSort(const std::filesystem::path& input, const std::filesystem::path& output) {
    std::string line;
    std::uint64_t highest = 1;
    {
        std::ifstream in = openInput(input);
        while (readLine(in, line)) highest = std::max(highest, decodedTabPosition(line));
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    for (std::uint64_t k = highest + 1; k-- > 0;) {
        std::ifstream in = openInput(input);  // opened afresh for every pass
        while (readLine(in, line)) {
            if (decodedTabPosition(line) == k) out << line << "\r\n";
        }
    }
    if (!out.flush()) throw std::runtime_error("cannot write " + output.string());
}
