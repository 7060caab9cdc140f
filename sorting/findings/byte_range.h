#pragma once
// A stretch of the input's bytes: the file's lines as a whole, or one part of them.

#include <cstdint>

namespace sorting {

struct ByteRange {
    std::uint64_t begin = 0;  // a line's start
    std::uint64_t end = 0;    // the next stretch's first line, or the end of the lines
};

}  // namespace sorting
