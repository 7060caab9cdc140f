#pragma once
#include <filesystem>

// The floor: every byte read once and written once, in large blocks; flushed to disk, as the
// engine's output is before it is reported saved, or left in the page cache. False on a failure.
bool plainCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool flushToDisk);

// Reads the whole file, so that it is in the page cache before it is measured.
void readThrough(const std::filesystem::path& file);
