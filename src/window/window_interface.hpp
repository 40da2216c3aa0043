#pragma once

#include "base/window_interface.hpp"

// The window layer implements what pages may read of windows; the names for positions, sizes,
// monitors and themes are the window layer's own.
namespace fendrel::window {

using base::Monitor;
using base::PhysicalPosition;
using base::PhysicalRect;
using base::PhysicalSize;
using base::Theme;
using base::Webview;
using base::Window;
using base::WindowRegistry;

}  // namespace fendrel::window
