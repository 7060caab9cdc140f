#pragma once
#include <cstdint>
#include <filesystem>

enum class GlossaryEncoding { Utf8, Utf16LittleEndian };

// Writes a glossary of the lines that make about `utf8Bytes` bytes in UTF-8: CR LF lines, source
// parts of 1 to 120 characters, a third of them Japanese, one line in 2,000 without a TAB. In
// UTF-16 the same lines follow its byte-order mark.
void generateGlossary(const std::filesystem::path& file, std::uint64_t utf8Bytes,
                      GlossaryEncoding encoding = GlossaryEncoding::Utf8);

// One line for every source length from 1 to `lengths` characters, in a shuffled order: ASCII, so
// a length of L characters takes L bytes, and the file about lengths * lengths / 2 bytes.
void generateDistinctLengths(const std::filesystem::path& file, unsigned lengths);

// Lines of about `bytes` bytes whose source lengths are drawn evenly from 1 to `longest` characters.
void generateSpread(const std::filesystem::path& file, std::uint64_t bytes, unsigned longest);
