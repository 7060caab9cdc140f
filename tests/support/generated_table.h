#pragma once
// The generated files of the differential table: for each seed, the system whose encoding an
// unmarked file is in, and rounds of a file, its scripted answers and a shape of reading. The
// engine's tests sort every round natively; the page's tests sort the ones a browser can meet.

#include "literal_model.h"
#include "sort_command.h"

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// An encoding as the literal model decodes it and as the engine is given it.
struct Encoded {
    ModelEncoding model;
    sorting::TextEncoding engine;
};

extern const Encoded kUtf8System;
extern const Encoded kShiftJisSystem;
extern const Encoded kSingleByteSystem;
extern const Encoded kCLibrarySystem;  // counted by the C library under a UTF-8 locale, which the caller sets

struct TableSystem {
    const char* name;
    const Encoded& encoding;
};

inline constexpr int kTableSeeds = 64;
inline constexpr int kTableRounds = 40;

const TableSystem& tableSystemOf(int seed);

struct GeneratedRound {
    int round;
    std::string input;
    std::vector<int> answers;  // for the questions in order; OK once they run out
    sorting::SortOptions options;
};

// The byte-order mark a file begins with, in words ("UTF-8 mark"), or null for none.
const char* markOf(std::string_view file);

// The rounds of one seed, the same on every run.
std::vector<GeneratedRound> generatedRounds(int seed);

}  // namespace testing_support
