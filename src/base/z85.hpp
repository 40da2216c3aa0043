#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fendrel::base {

// The 85 symbols of Z85, in value order.
inline constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// nullopt unless the size is a multiple of 4.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);
// nullopt unless the length is a multiple of 5, every symbol is in the alphabet and every group
// fits in 32 bits.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace fendrel::base
