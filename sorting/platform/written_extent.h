#pragma once
// How far a file has been written, as both systems' output files keep it for the copy over an
// old output: writes at any offsets, from several threads at once, only ever raise it.

#include <atomic>
#include <cstdint>

namespace sorting {

// Owns one number. Invariant: it is one past the last byte written since the last reset().
class WrittenExtent {
public:
    void reach(std::uint64_t end) noexcept {
        std::uint64_t now = end_.load();
        while (now < end && !end_.compare_exchange_weak(now, end)) {
        }
    }
    std::uint64_t end() const noexcept { return end_.load(); }
    void reset() noexcept { end_ = 0; }

private:
    std::atomic<std::uint64_t> end_{0};
};

}  // namespace sorting
