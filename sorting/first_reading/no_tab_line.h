#pragma once
// A line without a TAB, as the first reading notes it for its question, and what the question
// shows of it: only that is read back from the file when the question comes, so a line is never
// held whole, however long.

#include "files.h"
#include "text/text_encoding.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace sorting {

struct NoTabLine {
    std::uint64_t offset = 0;           // where it starts in the file
    std::uint64_t length = 0;           // its bytes
    std::uint64_t characters = 0;
    std::uint64_t endExcerptStart = 0;  // from its start: a character boundary near its end
};

// The line as its question shows it, in UTF-8: read back from `file`, its beginning, and of a
// long line its end. SortError::inputChanged when the file no longer holds it all.
std::error_code readShownLine(InputFile& file, const NoTabLine& line, const TextEncoding& encoding, std::string& shown);

}  // namespace sorting
