#pragma once

#include <windows.h>

#include "base/error.hpp"
#include "window/win32/webview2/webview2_abi.hpp"
#include "window/window_config.hpp"
#include "window/window_interface.hpp"

// The embedded browser's settings as a window entry asks for them. Main thread only.
namespace fendrel::window::webview2 {

// Status bar off, default context menus on, zoom and pinch zoom as the entry's zoom hot keys,
// developer tools as asked (off by default), scripts as the entry allows, the entry's user
// agent, general autofill, no swipe navigation, non-client regions on. A settings interface the
// runtime lacks skips its settings; any other failure is an error.
base::Result<void> apply_webview_settings(ICoreWebView2* webview,
                                          const window::WindowConfig& config);

// The page's preferred colour scheme follows the window's theme.
HRESULT set_preferred_color_scheme(ICoreWebView2* webview, Theme theme);

}  // namespace fendrel::window::webview2
