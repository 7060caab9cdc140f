/*
 * Packs positions into a fixed buffer and reads them back in order, through separate write and
 * read offsets.
 */
#include "tab_position_log.h"

namespace sorting {

// Seven bits a byte, low first: source parts under 128 characters take one byte a line.
bool TabPositionLog::append(std::uint64_t position) {
    if (full_) return false;
    unsigned char encoded[10];
    std::size_t length = 0;
    do {
        encoded[length] = static_cast<unsigned char>(position & 0x7F);
        position >>= 7;
        // 300 becomes 0xAC 0x02: its low seven bits with the top bit saying more follows, then 2.
        if (position != 0) encoded[length] |= 0x80;
        ++length;
    } while (position != 0);
    if (bytes_.size() - written_ < length) {
        // Nothing is written in part, and shorter positions are refused from now on too: a gap
        // would give later lines the wrong position.
        full_ = true;
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) bytes_[written_ + i] = encoded[i];
    written_ += length;
    return true;
}

bool TabPositionLog::next(std::uint64_t& position) {
    if (read_ == written_) return false;
    position = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = bytes_[read_++];
        position |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
}

}  // namespace sorting
