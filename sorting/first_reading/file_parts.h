#pragma once
// The file is read in parts, side by side. Each part runs from a line's start to the next part's,
// so every line belongs to one part and each part can be read on its own.

#include "files.h"
#include "findings/byte_range.h"
#include "text/text_encoding.h"

#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

namespace sorting {

// Where the first line at or after the offset of `bytes[unit]` starts, as an index into `bytes`,
// which begin a code unit earlier: a CR there ends the line before. npos when `bytes` do not tell:
// no CR, or a CR in the last unit whose LF may follow, unless `endOfBytes` says nothing follows.
std::size_t firstLineStart(std::string_view bytes, bool endOfBytes, const TextEncoding& encoding);

// Splits the lines from `start` (just past a byte-order mark) to `size` into at most `count`
// parts of about equal size. Each cut moves on to the next line's start; a cut that finds none in
// the next 64 KiB (within a very long line) is left out, so only those few bytes are read twice.
std::error_code splitIntoParts(InputFile& file, std::uint64_t start, std::uint64_t size, std::size_t count,
                               const TextEncoding& encoding, std::vector<ByteRange>& parts);

}  // namespace sorting
