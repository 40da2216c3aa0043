#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.hpp"
#include "base/http.hpp"

// The images of an icon file (.ico), each as an icon file of its own, so that an image loader
// that reads only one image per file can read every size.
namespace fendrel::app {

struct IconImage {
    std::uint32_t width = 0;   // 256 for the directory's 0
    std::uint32_t height = 0;  // 256 for the directory's 0
    base::Bytes single_image_icon;
};

// Fails on a file that is not an icon file or whose entries reach past its end.
base::Result<std::vector<IconImage>> split_icon_directory(std::span<const std::uint8_t> icon);

}  // namespace fendrel::app
