#include "generated_table.h"

#include <iterator>
#include <random>

namespace testing_support {

const Encoded kUtf8System{ModelEncoding::Utf8, sorting::TextEncoding::utf8()};
const Encoded kShiftJisSystem{ModelEncoding::ShiftJis, sorting::TextEncoding::shiftJis()};
const Encoded kSingleByteSystem{ModelEncoding::SingleByte, [] {
    sorting::TextEncoding latin1 = sorting::TextEncoding::singleByte("ISO-8859-1");
    latin1.codePage = 28591;  // its number where text is converted by code page
    return latin1;
}()};
const Encoded kCLibrarySystem{ModelEncoding::Utf8, sorting::TextEncoding::cLibrary("UTF-8")};

namespace {

const TableSystem kSystems[] = {{"Utf8", kUtf8System}, {"ShiftJis", kShiftJisSystem}, {"SingleByte", kSingleByteSystem},
                                {"CLibrary", kCLibrarySystem}};

// Pieces a generated file is made of: terminators of every kind, TABs, multibyte characters,
// bytes that do not decode, and lead bytes followed by a TAB.
const std::vector<std::string> kUtf8Pieces = {
    "a", "bc", "\t", "\t", "\r\n", "\r\n", "\r", "\n", "", "\xE3\x81\x82", "\xF0\x9F\x98\x80", "\xC3\xA9",
    "\x80", "\xFF", "\xE3\x81", "\xED\xA0\x80", "\xC0\xAF", "\xE3\t", std::string(1, '\0'), " ", "\xF4\x90\x80\x80",
};
// The same, but for what the C library's UTF-8 takes otherwise than the strict reading: code
// points beyond U+10FFFF, surrogates and overlong forms.
const std::vector<std::string> kCLibraryPieces = [] {
    std::vector<std::string> pieces;
    for (const std::string& piece : kUtf8Pieces) {
        if (piece != "\xF4\x90\x80\x80" && piece != "\xED\xA0\x80" && piece != "\xC0\xAF") pieces.push_back(piece);
    }
    return pieces;
}();
const std::vector<std::string> kShiftJisPieces = {
    "a", "bc", "\t", "\t", "\r\n", "\r\n", "\r", "\n", "", "\x82\xA0", "\x88\x9F", "\xB1", "\x81\x40",
    "\x82\t", "\x82", "\xFD", "\x80", "\xA0", "\xE0\x7F", std::string(1, '\0'), "\x81\r\n",
};
// Little-endian units: terminators, TABs, Japanese, a surrogate pair, lone surrogates, units whose
// high byte looks like a TAB or CR, and single bytes that shift every unit after them.
const std::vector<std::string> kUtf16Pieces = {
    std::string("a\0", 2), std::string("\t\0", 2), std::string("\t\0", 2), std::string("\r\0\n\0", 4),
    std::string("\r\0\n\0", 4), std::string("\r\0", 2), std::string("\n\0", 2), "\x42\x30", "\x3D\xD8\x00\xDE",
    std::string("\0\xD8", 2), std::string("\0\xDC", 2), "\x09\x0D", "\x0D\x09", "\x0D\x30", std::string("\0\0", 2),
    "\r", "\t", "",
};

std::string generate(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count,
                     bool swapUnits = false) {
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string file;
    for (std::size_t i = 0; i < count; ++i) {
        std::string piece = pieces[pick(random)];
        if (swapUnits) {
            for (std::size_t k = 0; k + 1 < piece.size(); k += 2) std::swap(piece[k], piece[k + 1]);
        }
        file += piece;
    }
    return file;
}

// A file as a user may have saved it: mostly with no mark, in the system's encoding, else with
// any mark, UTF-32's too, followed by text in the encoding it names.
std::string generateFile(std::mt19937& random, const Encoded& system, std::size_t count) {
    using namespace std::string_literals;
    switch (random() % 8) {
    case 0:
        return "\xEF\xBB\xBF" + generate(random, kUtf8Pieces, count);
    case 1:
        return "\xFF\xFE" + generate(random, kUtf16Pieces, count);
    case 2:
        return "\xFE\xFF" + generate(random, kUtf16Pieces, count, true);
    case 3:
        if (random() % 4 == 0) {
            // The text is drawn before which of the two marks it follows, as the table always had it.
            const std::string text = generate(random, kUtf16Pieces, count);
            if (random() % 2) return "\xFF\xFE\0\0"s + text;
            return "\0\0\xFE\xFF"s + text;
        }
        [[fallthrough]];
    default:
        if (system.engine.kind == sorting::EncodingKind::CLibrary) return generate(random, kCLibraryPieces, count);
        return generate(random, system.model == ModelEncoding::ShiftJis ? kShiftJisPieces : kUtf8Pieces, count);
    }
}

}  // namespace

const char* markOf(std::string_view file) {
    using namespace std::string_view_literals;
    // UTF-32's marks first: the little-endian one begins as UTF-16's does.
    if (file.starts_with("\xFF\xFE\0\0"sv)) return "UTF-32 little-endian mark";
    if (file.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32 big-endian mark";
    if (file.starts_with("\xEF\xBB\xBF"sv)) return "UTF-8 mark";
    if (file.starts_with("\xFF\xFE"sv)) return "UTF-16 little-endian mark";
    if (file.starts_with("\xFE\xFF"sv)) return "UTF-16 big-endian mark";
    return nullptr;
}

const TableSystem& tableSystemOf(int seed) { return kSystems[seed % std::size(kSystems)]; }

std::vector<GeneratedRound> generatedRounds(int seed) {
    const Encoded& encoding = tableSystemOf(seed).encoding;
    std::mt19937 random(static_cast<unsigned>(seed));
    const std::size_t blockSizes[] = {1, 2, 3, 5, 16, 64, 1 << 20};
    const std::size_t bufferSizes[] = {1, 7, 64, 2 << 20};
    const unsigned threads[] = {1, 2, 3, 8};
    std::vector<GeneratedRound> rounds;
    for (int round = 0; round < kTableRounds; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 60)(random);
        std::string input = generateFile(random, encoding, length);
        std::vector<int> answers;
        for (int i = 0; i < 6; ++i) answers.push_back(std::uniform_int_distribution<int>(0, 5)(random) == 0 ? 2 : 1);
        sorting::SortOptions options;
        options.readBlockSize = blockSizes[random() % std::size(blockSizes)];
        options.roundSize = bufferSizes[random() % std::size(bufferSizes)];
        options.threads = threads[random() % std::size(threads)];
        options.partSizeAtLeast = 1;  // even a short file is read in parts
        rounds.push_back({round, std::move(input), std::move(answers), std::move(options)});
    }
    return rounds;
}

}  // namespace testing_support
