#pragma once
// The check every table of glossaries in the engine tests makes, case by case.

#include "engine_fixture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Sorts `input` as glossary.txt in a fresh folder, as the Sort button does, answering `answers`,
// and checks what a user sees: a question about each of `questions` (lines as shown), in order;
// then, where `output` holds the sorted file's bytes, the success message, those bytes and the
// end of the program, with nothing else left in the folder; without it, a stop with nothing saved.
// The input never changes. Where `oldOutput` holds bytes, glossary_sorted.txt holds them first:
// a sort replaces them without a question, a stop leaves them as they were.
void expectSortShows(std::string_view input, const sorting::TextEncoding& system, const std::vector<int>& answers,
                     const std::vector<std::string>& questions, const std::optional<std::string>& output,
                     const sorting::SortOptions& options = {}, const std::optional<std::string>& oldOutput = {});

}  // namespace testing_support
