#pragma once
// What frames the input's lines: the byte-order mark at its start, which names the encoding, and
// in UTF-16 a half character at its end. Neither belongs to a line; both are kept in the output,
// the mark at its start and the half character at its very end, where it shifts no line.

#include "files.h"
#include "findings/byte_range.h"
#include "text/byte_order_mark.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace sorting {

struct InputText {
    ByteOrderMark mark;
    std::string halfCharacter;  // the odd last byte of a UTF-16 file; empty in any other
    ByteRange lines;            // the bytes between the two: the file's lines
};

// Reads the mark of `file`, of `size` bytes. A UTF-32 mark counts only where the whole file
// decodes as UTF-32; else FF FE begins UTF-16 and 00 00 FE FF is no mark.
std::error_code readInputText(InputFile& file, std::uint64_t size, InputText& text);

}  // namespace sorting
