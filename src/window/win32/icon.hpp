#pragma once

#include <windows.h>

#include "base/error.hpp"
#include "platform/win32/unique_handle.hpp"
#include "window/image.hpp"

// Icons and RGBA images, both ways.
namespace fendrel::window::win32 {

// The icon's colour pixels at `width` × `height`, top row first, as RGBA. An icon without a
// colour bitmap fails with "monochrome icons are not supported".
base::Result<window::Image> image_from_icon(HICON icon, int width, int height);

// An icon with the image's pixels and alpha.
base::Result<platform::win32::UniqueIcon> icon_from_image(const window::Image& image);

}  // namespace fendrel::window::win32
