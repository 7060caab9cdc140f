#pragma once
// The floors the engine is measured against: what any program that sorts the file this way must
// do at least, done plainly in large blocks.
#include "child_sample.h"

#include <filesystem>
#include <string>
#include <vector>

// Every byte read once and written once; flushed to disk, as the engine's output is before it is
// reported saved, or left in the page cache. False on a failure.
bool plainCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool flushToDisk);

// The floor of the engine's work: the file read twice and written once, flushed, in the phases
// floorPhases() names.
const std::vector<std::string>& floorPhases();
bool readTwiceWriteOnce(const std::filesystem::path& from, const std::filesystem::path& to, PhaseMarks& marks);

// The floor of the engine's writes: the bytes of `bytes` (the engine's output), taken into memory
// first, then written to `to` by one stream of sequential writes and flushed, in the phases
// streamPhases() names.
const std::vector<std::string>& streamPhases();
bool writeInOneStream(const std::filesystem::path& bytes, const std::filesystem::path& to, PhaseMarks& marks);

// Reads the whole file, so that it is in the page cache before it is measured.
void readThrough(const std::filesystem::path& file);
