#pragma once
// A byte-order mark at the start of a file names the file's encoding, whatever the system's is.
// The mark belongs to the file, not to its first line: it is kept at the start of the output.

#include "text/text_encoding.h"

#include <optional>
#include <string_view>

namespace sorting {

struct ByteOrderMark {
    enum class Names { Nothing, Utf8, Utf16LittleEndian, Utf16BigEndian, Utf32 };
    Names names = Names::Nothing;
    std::string_view bytes;  // the mark itself; empty when there is none

    // The encoding the mark names; nothing for no mark, and for UTF-32, which cannot be read.
    std::optional<TextEncoding> encoding() const;
};

// The mark that `start`, the first bytes of a file (four are enough), begins with.
ByteOrderMark byteOrderMarkOf(std::string_view start);

}  // namespace sorting
