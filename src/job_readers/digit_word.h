#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace mirtak {

// Reading a run of decimal digits eight characters at a time: a coordinate of a Gerber or drill
// line is converted in a few word operations instead of a loop with a branch per digit. Only for
// little-endian machines (digit_words_supported); the callers keep a character loop for the others.
constexpr bool digit_words_supported = std::endian::native == std::endian::little;

inline std::uint64_t load_digit_word(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// How many of the word's characters, from the first, are digits '0' to '9' (8 when all are).
inline int leading_digit_count(std::uint64_t word) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;
    // Each byte is tested on its low seven bits, so no sum carries into its neighbour.
    const std::uint64_t low = word & kLowBits;
    const std::uint64_t at_least_0 = low + 0x5050505050505050ULL;  // high bit: low >= '0'
    const std::uint64_t above_9 = low + 0x4646464646464646ULL;     // high bit: low > '9'
    const std::uint64_t digits = at_least_0 & ~above_9 & ~word & kHighBits;
    return std::countr_zero(~digits & kHighBits) / 8;
}

// The value of the first `count` characters of the word (1 to 8), which leading_digit_count
// found to be digits.
inline std::uint64_t leading_digit_value(std::uint64_t word, int count) {
    // The digits move to the end of an eight-digit number; the bytes shifted in read as leading
    // zeros. Then neighbouring digits, pairs and quads are combined.
    std::uint64_t v = (word << (8 * (8 - count))) & 0x0F0F0F0F0F0F0F0FULL;
    v = (v * (10 * 256 + 1)) >> 8;
    v = ((v & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
    return ((v & 0x0000FFFF0000FFFFULL) * (10000ULL * (1ULL << 32) + 1)) >> 32;
}

}  // namespace mirtak
