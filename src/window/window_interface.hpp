#pragma once

#include "bridge/window_interface.hpp"

// The window layer implements what the page bridge asks of windows; the bridge's names for
// positions, sizes, monitors and themes are the window layer's own.
namespace fendrel::window {

using bridge::Monitor;
using bridge::PhysicalPosition;
using bridge::PhysicalRect;
using bridge::PhysicalSize;
using bridge::Theme;
using bridge::Webview;
using bridge::Window;
using bridge::WindowRegistry;

}  // namespace fendrel::window
