#pragma once

#include <cstdint>

#include "base/http.hpp"

namespace fendrel::window {

// 8-bit RGBA pixels, rows from the top.
struct Image {
    base::Bytes rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace fendrel::window
