#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

enum class Shape { None, Mixed, DistinctLengths, Spread };

// What the command line asks for.
struct BenchOptions {
    Shape shape = Shape::None;
    std::uint64_t amount = 0;   // MiB, or for distinct lengths how many
    std::uint64_t literalMib = 16;  // at most the glossary's size unless given
    int rounds = 5;
    bool oneCore = true;  // the engine and the flushed copy pinned to one processor as well
    std::filesystem::path dataFolder;  // empty: a temporary folder, removed at the end
    std::filesystem::path page;  // the built page's folder, for the page's rows; empty: none
    std::vector<std::string> files;
    bool help = false;
};

extern const char kUsage[];

// The options, or what is wrong with them.
std::variant<BenchOptions, std::string> parseOptions(int argc, char** argv);
