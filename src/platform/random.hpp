#pragma once

#include <cstdint>
#include <span>

#include "base/error.hpp"

namespace fendrel::platform {

// Fills the buffer from the operating system's cryptographic random source.
base::Result<void> fill_random(std::span<std::uint8_t> buffer);

}  // namespace fendrel::platform
