// What the file services do the same way on every system.
#include "file_io.h"

namespace sorting {

std::error_code InputFile::read(char* buffer, std::size_t size, std::size_t& got) {
    const std::error_code error = readAt(position_, buffer, size, got);
    position_ += got;
    return error;
}

}  // namespace sorting
