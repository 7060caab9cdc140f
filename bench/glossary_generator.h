#pragma once
#include <cstdint>
#include <filesystem>

// Writes a glossary of about `bytes` bytes: CR LF lines, source parts of 1 to 120 characters, a third
// of them Japanese in UTF-8, one line in 2,000 without a TAB.
void generateGlossary(const std::filesystem::path& file, std::uint64_t bytes);
