#pragma once
// Copies one file's first bytes over another's in large blocks, through each system's own read
// and write calls; the same on every system but for those calls.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <vector>

namespace sorting {

// `read(offset, buffer, size, got)` and `write(offset, data, size)` give error codes; a read that
// comes back short fails with `shortRead`. `begun` turns true before the first byte is written.
template <class Read, class Write>
std::error_code copyInBlocks(std::uint64_t size, Read read, Write write, std::error_code shortRead, bool& begun) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::uint64_t offset = 0; offset < size;) {
        std::size_t got = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
        if (const std::error_code error = read(offset, buffer.data(), want, got)) return error;
        if (got != want) return shortRead;
        begun = true;
        if (const std::error_code error = write(offset, buffer.data(), got)) return error;
        offset += got;
    }
    return {};
}

}  // namespace sorting
