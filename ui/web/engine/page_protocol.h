#pragma once
// The engine's side of what the page and its worker say to the engine (the page's side is
// protocol.js, whose numbers a test checks against these): how Text1 names the file, and the
// size up to which the sorted file can be made in memory where the browser has no storage.

#include <cstdint>

namespace page {

enum class Shown { invitation = 0, typed = 1, chosen = 2 };

inline constexpr std::uint64_t kMemoryOutputLimit = std::uint64_t{1} << 30;

}  // namespace page
