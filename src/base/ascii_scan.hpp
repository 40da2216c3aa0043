#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// OPTIMIZATION: header values, command names and error texts are checked on every request;
// reading them eight bytes at a time takes a quarter of the instructions of a loop over bytes.
namespace fendrel::base {

namespace ascii_scan_detail {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Non-zero when some byte of `word` is below `limit` (at most 0x80).
constexpr std::uint64_t bytes_below(std::uint64_t word, std::uint8_t limit) {
    return (word - kOnes * limit) & ~word & kHighs;
}

// Non-zero when some byte of `word` is `byte`.
constexpr std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t byte) {
    return bytes_below(word ^ (kOnes * byte), 1);
}

constexpr bool printable(unsigned char byte, unsigned char refused1, unsigned char refused2) {
    return byte >= 0x20 && byte <= 0x7E && byte != refused1 && byte != refused2;
}

// The word with its ASCII upper-case letters made lower-case; every other byte, non-ASCII ones
// included, stays as it is. Each byte's low seven bits are added to separately, so no sum
// carries into the next byte.
constexpr std::uint64_t ascii_lower(std::uint64_t word) {
    const std::uint64_t low_bits = word & (kOnes * 0x7F);
    const std::uint64_t from_a = low_bits + kOnes * (0x80 - 'A');       // high bit: >= 'A'
    const std::uint64_t after_z = low_bits + kOnes * (0x80 - 'Z' - 1);  // high bit: > 'Z'
    const std::uint64_t upper = from_a & ~after_z & ~word & kHighs;
    return word | (upper >> 2);
}

}  // namespace ascii_scan_detail

// Eight bytes of the text from `at` as one word, zero past its end (all zero from past it).
// Which bytes are read depends on the length alone.
inline std::uint64_t padded_word_at(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    if (at < text.size()) {
        std::memcpy(&word, text.data() + at, std::min<std::size_t>(sizeof word, text.size() - at));
    }
    return word;
}

// True when every byte is printable ASCII (0x20 to 0x7E) other than the two refused ones.
inline bool is_printable_ascii_without(std::string_view text, char refused1, char refused2) {
    using namespace ascii_scan_detail;
    const auto r1 = static_cast<std::uint8_t>(refused1);
    const auto r2 = static_cast<std::uint8_t>(refused2);
    const auto refused_in = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        return ((word & kHighs) | bytes_below(word, 0x20) | bytes_equal(word, 0x7F) |
                bytes_equal(word, r1) | bytes_equal(word, r2)) != 0;
    };
    if (text.size() < 8) {
        for (char c : text) {
            if (!printable(static_cast<unsigned char>(c), r1, r2)) {
                return false;
            }
        }
        return true;
    }
    // Whole words, then the last eight bytes, which may overlap the last whole word.
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8) {
        if (refused_in(i)) {
            return false;
        }
    }
    return !refused_in(text.size() - 8);
}

// ASCII case-insensitive equality, as header names compare: only A-Z and a-z fold.
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    using namespace ascii_scan_detail;
    if (a.size() != b.size()) {
        return false;
    }
    const auto differ_at = [&](std::size_t at) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        return x != y && ascii_lower(x) != ascii_lower(y);
    };
    if (a.size() < 8) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y && ascii_lower(x) != ascii_lower(y)) {
                return false;
            }
        }
        return true;
    }
    // Whole words, then the last eight bytes, which may overlap the last whole word.
    for (std::size_t i = 0; i + 8 <= a.size(); i += 8) {
        if (differ_at(i)) {
            return false;
        }
    }
    return !differ_at(a.size() - 8);
}

}  // namespace fendrel::base
