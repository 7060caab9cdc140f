#pragma once
// Tests on 64 bytes at once, each answered as a mask of 64 bits, bit k for byte k. Written with
// the compilers' vector types, which become SSE2 on x86-64, SIMD128 on WebAssembly and plain
// words elsewhere, and 64-byte vectors in a build for processors with AVX-512; only gathering a
// test's lanes into bits differs between the targets.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace sorting::byte_masks {

// std::bit_cast, which not every standard library here has yet (emscripten's libc++ lacks it).
template <class To, class From>
inline To bitCast(From from) {
    return __builtin_bit_cast(To, from);
}

// AVX2's 32 bytes measured no faster than SSE2's 16 here, AVX-512's 64 a quarter faster.
#if defined(__AVX512BW__)
inline constexpr unsigned kLaneCount = 64;
#else
inline constexpr unsigned kLaneCount = 16;
#endif

using Lanes = unsigned char __attribute__((vector_size(kLaneCount)));

// 0xFF in the lanes where a test holds, 0 elsewhere; then one bit a lane, lane 0 lowest. Tests
// on the top bit alone may be handed in as they are.
inline std::uint64_t bitsOf(Lanes test) {
#if defined(__AVX512BW__)
    return _mm512_movepi8_mask(bitCast<__m512i>(test));
#elif defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bitCast<__m128i>(test)));
#elif defined(__wasm_simd128__)
    return static_cast<std::uint32_t>(wasm_i8x16_bitmask(bitCast<v128_t>(test)));
#else
    // The top bit of each byte, gathered by a multiplication into the word's top byte.
    std::uint64_t half[2];
    std::memcpy(half, &test, sizeof half);
    std::uint64_t bits = 0;
    for (int h = 0; h < 2; ++h) {
        std::uint64_t word = half[h];
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        bits |= (((word & 0x8080808080808080ULL) * 0x0002040810204081ULL) >> 56) << (8 * h);
    }
    return bits;
#endif
}

inline constexpr unsigned kParts = 64 / kLaneCount;

// 64 bytes, as vectors.
struct Block {
    Lanes part[kParts];
};

inline Block load(const unsigned char* bytes) {
    Block block;
    std::memcpy(&block.part, bytes, sizeof block.part);
    return block;
}

// The bits of the bytes for which `test(lanes)` gives 0xFF lanes.
template <class Test>
inline std::uint64_t maskOf(const Block& block, Test test) {
    // Written out, as a loop is not always unrolled.
    if constexpr (kParts == 1) {
        return bitsOf(test(block.part[0]));
    } else {
        return bitsOf(test(block.part[0])) | bitsOf(test(block.part[1])) << 16 | bitsOf(test(block.part[2])) << 32 |
               bitsOf(test(block.part[3])) << 48;
    }
}

// Whether any of the 64 bytes passes `test`: one gathering of bits for all the vectors.
template <class Test>
inline bool any(const Block& block, Test test) {
    Lanes all = test(block.part[0]);
    for (unsigned k = 1; k < kParts; ++k) all |= test(block.part[k]);
    return bitsOf(all) != 0;
}

// A test's lanes as 0xFF or 0: the comparisons of vector types give signed lanes.
template <class Compared>
inline Lanes lanes(Compared compared) {
    return bitCast<Lanes>(compared);
}

inline std::uint64_t equalTo(const Block& block, unsigned char value) {
    return maskOf(block, [value](Lanes v) { return lanes(v == value); });
}
// Bytes from `low` to `high`, both included.
inline std::uint64_t within(const Block& block, unsigned char low, unsigned char high) {
    const auto span = static_cast<unsigned char>(high - low);
    return maskOf(block, [low, span](Lanes v) { return lanes(Lanes(v - low) <= span); });
}
// Bytes whose bits under `select` are `value`.
inline std::uint64_t masked(const Block& block, unsigned char select, unsigned char value) {
    return maskOf(block, [select, value](Lanes v) { return lanes((v & select) == value); });
}
// Bytes of 0x80 and more.
inline std::uint64_t high(const Block& block) {
    return maskOf(block, [](Lanes v) { return v; });
}

// The bits set in `mask`. The processors the x86-64 build must run on have no instruction for
// it, and the library's function is a call: the sum of bits, halves at a time.
inline unsigned bitCount(std::uint64_t mask) {
#if defined(__POPCNT__) || defined(__wasm__) || defined(__aarch64__)
    return static_cast<unsigned>(std::popcount(mask));
#else
    mask -= (mask >> 1) & 0x5555555555555555ULL;
    mask = (mask & 0x3333333333333333ULL) + ((mask >> 2) & 0x3333333333333333ULL);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<unsigned>((mask * 0x0101010101010101ULL) >> 56);
#endif
}

// Masks of bits from `bit` up, and below `bit`; `bit` may be 64.
constexpr std::uint64_t from(unsigned bit) { return bit >= 64 ? 0 : ~std::uint64_t{0} << bit; }
constexpr std::uint64_t below(unsigned bit) { return ~from(bit); }
constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;

}  // namespace sorting::byte_masks
