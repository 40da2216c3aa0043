#pragma once

#include <string>

#include "base/error.hpp"
#include "window/window_config.hpp"

namespace fendrel::window {

// The switches the browser processes of a new environment start with, for a window entry: the
// entry's own additional arguments verbatim when it gives them, else the shell's defaults with
// the entry's proxy. A proxy address whose scheme is not "http" or "socks5" is refused with
// "Invalid proxy url".
base::Result<std::string> browser_arguments(const window::WindowConfig& config);

// The proxy check alone, made whenever a web view is prepared, even when its environment
// already exists.
base::Result<void> check_proxy_url(const window::WindowConfig& config);

}  // namespace fendrel::window
