#pragma once
// The line scan alone, on one thread over a glossary held in memory, with no file calls; and as
// its floor, the C library's search for line ends over the same bytes. Each takes the glossary
// into memory first, then marks the phase that is measured.
#include "child_sample.h"

#include <filesystem>
#include <string>
#include <vector>

const std::vector<std::string>& inMemoryPhases();
bool scanInMemory(const std::filesystem::path& glossary, PhaseMarks& marks);
bool searchLineEndsInMemory(const std::filesystem::path& glossary, PhaseMarks& marks);
