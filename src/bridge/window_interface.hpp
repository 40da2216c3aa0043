#pragma once

#include "base/window_interface.hpp"

// The page bridge's names for the windows it reads.
namespace fendrel::bridge {

using base::Monitor;
using base::PhysicalPosition;
using base::PhysicalRect;
using base::PhysicalSize;
using base::Theme;
using base::Webview;
using base::Window;
using base::WindowRegistry;

}  // namespace fendrel::bridge
