#pragma once
// The engine's run as the benchmark times it, and the phases it marks on the way.
#include "child_sample.h"

#include <filesystem>
#include <string>
#include <vector>

// The phases engineSorts marks, in order.
const std::vector<std::string>& enginePhases();

// Sorts the UTF-8 glossary `input` as the Sort button does, answering OK to every question, and
// marks where its second reading and its flush (the commit) begin. True when it sorted.
bool engineSorts(const std::filesystem::path& input, PhaseMarks& marks);
