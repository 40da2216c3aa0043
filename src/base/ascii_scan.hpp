#pragma once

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

}  // namespace ascii_scan_detail

// True when every byte is printable ASCII (0x20 to 0x7E) other than the two refused ones.
inline bool is_printable_ascii_without(std::string_view text, char refused1, char refused2) {
    using namespace ascii_scan_detail;
    const auto r1 = static_cast<std::uint8_t>(refused1);
    const auto r2 = static_cast<std::uint8_t>(refused2);
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (((word & kHighs) | bytes_below(word, 0x20) | bytes_equal(word, 0x7F) |
             bytes_equal(word, r1) | bytes_equal(word, r2)) != 0)
            return false;
    }
    for (; i < text.size(); ++i) {
        if (!printable(static_cast<unsigned char>(text[i]), r1, r2))
            return false;
    }
    return true;
}

}  // namespace fendrel::base
