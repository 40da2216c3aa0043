#pragma once

#include <windows.h>

#include "app/settings.hpp"
#include "base/error.hpp"

// The default window icon, made from the executable's own icon group.
namespace fendrel::app::win32 {

// The identifier of the executable's icon group.
inline constexpr WORD kApplicationIconId = 32512;

// Icon `kApplicationIconId` of `module` at the size of a standard system icon (32 pixels where
// the system reports less than one), as RGBA.
base::Result<window::Image> load_icon_image(HMODULE module, int metric_width, int metric_height);

// The same for the running executable, at the system's icon metrics; an IconLoader.
base::Result<window::Image> load_default_window_icon();

}  // namespace fendrel::app::win32
