/*
 * Loads the executable's icon from its resources at the system's icon size and converts it to an
 * image for windows.
 */
#include "app/win32/icon_loader.hpp"

#include "platform/win32/system_error.hpp"
#include "platform/win32/unique_handle.hpp"
#include "window/win32/icon.hpp"

namespace fendrel::app::win32 {

base::Result<window::Image> load_icon_image(HMODULE module, int metric_width, int metric_height) {
    // Each side falls back separately: metrics of 0 and 48 load a 32 by 48 icon.
    const int width = metric_width < 1 ? 32 : metric_width;
    const int height = metric_height < 1 ? 32 : metric_height;
    // Loaded without LR_SHARED, the icon belongs to the caller, so its owner has to live until the
    // conversion below is done.
    const platform::win32::UniqueIcon icon(static_cast<HICON>(LoadImageW(
        module, MAKEINTRESOURCEW(kApplicationIconId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
    if (!icon) {
        return std::unexpected(platform::win32::last_error("LoadImageW failed"));
    }
    return window::win32::image_from_icon(icon.get(), width, height);
}

base::Result<window::Image> load_default_window_icon() {
    return load_icon_image(GetModuleHandleW(nullptr), GetSystemMetrics(SM_CXICON),
                           GetSystemMetrics(SM_CYICON));
}

}  // namespace fendrel::app::win32
