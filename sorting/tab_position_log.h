#pragma once
// The tab positions the first reading found, in file order, kept so that the second reading need
// not count characters again. It holds a bounded number of bytes; lines past its end are counted
// afresh.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorting {

class TabPositionLog {
public:
    explicit TabPositionLog(std::size_t capacityBytes) : bytes_(capacityBytes) {}

    // Adds the next line's position; false once the log is full (and for every line after).
    bool append(std::uint64_t position);
    // The next logged position in file order; false past the last one logged.
    bool next(std::uint64_t& position);

private:
    std::vector<unsigned char> bytes_;
    std::size_t written_ = 0;
    std::size_t read_ = 0;
    bool full_ = false;
};

}  // namespace sorting
