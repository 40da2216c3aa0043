#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.hpp"
#include "base/http.hpp"

// The images of an icon file (.ico), each in a form an image loader that reads one image per
// file can take: a bitmap image as an icon file of its own, a PNG image as its PNG stream (icon
// loaders commonly refuse PNG images inside icon files).
namespace fendrel::app {

enum class IconImageFormat { single_image_icon, png };

struct IconImage {
    std::uint32_t width = 0;   // 256 for the directory's 0
    std::uint32_t height = 0;  // 256 for the directory's 0
    IconImageFormat format = IconImageFormat::single_image_icon;
    base::Bytes data;
};

// Fails on a file that is not an icon file or whose entries reach past its end.
base::Result<std::vector<IconImage>> split_icon_directory(std::span<const std::uint8_t> icon);

}  // namespace fendrel::app
