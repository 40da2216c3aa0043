#include "base/z85.hpp"

#include <array>

namespace fendrel::base {

namespace {

// Symbol value by character, -1 for characters outside the alphabet.
constexpr std::array<std::int8_t, 256> make_decoder() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t value = 0; value < z85_alphabet.size(); ++value) {
        table[static_cast<unsigned char>(z85_alphabet[value])] = static_cast<std::int8_t>(value);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> z85_decoder = make_decoder();

}  // namespace

// https://rfc.zeromq.org/spec/32/ (Z85 encoding)
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
    // The binary frame must be a multiple of 4 bytes.
    if (bytes.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        // Each group of four bytes is an unsigned 32-bit number, most significant byte first...
        std::uint32_t value = (std::uint32_t{bytes[at]} << 24) |
                              (std::uint32_t{bytes[at + 1]} << 16) |
                              (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        // ...written as five base-85 symbols, most significant symbol first.
        std::array<char, 5> group{};
        for (std::size_t k = group.size(); k-- > 0;) {
            group[k] = z85_alphabet[value % 85];
            value /= 85;
        }
        text.append(group.data(), group.size());
    }
    return text;
}

// https://rfc.zeromq.org/spec/32/ (Z85 decoding)
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
    // The string frame must be a multiple of 5 characters.
    if (text.size() % 5 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 5 * 4);
    for (std::size_t at = 0; at < text.size(); at += 5) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < 5; ++k) {
            const std::int8_t symbol = z85_decoder[static_cast<unsigned char>(text[at + k])];
            if (symbol < 0) {
                return std::nullopt;
            }
            value = value * 85 + static_cast<std::uint64_t>(symbol);
        }
        // NOTE: five symbols can spell up to 85^5 - 1; groups beyond 32 bits encode no bytes.
        if (value > 0xFFFF'FFFFu) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(value >> 24));
        bytes.push_back(static_cast<std::uint8_t>(value >> 16));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

}  // namespace fendrel::base
