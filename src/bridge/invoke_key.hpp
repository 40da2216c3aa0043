#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace fendrel::bridge {

inline constexpr std::size_t invoke_key_length = 20;

// A fresh secret: Z85 of 16 random bytes, 20 characters.
base::Result<std::string> generate_invoke_key();

// Compares without an early exit, so the time taken says nothing about where keys differ.
bool keys_equal(std::string_view a, std::string_view b);

}  // namespace fendrel::bridge
