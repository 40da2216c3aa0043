#pragma once

#include <string_view>

#include "base/error.hpp"
#include "window/window_config.hpp"

namespace fendrel::app {

// The application's identity, compiled in; the executable's version record carries the same.
inline constexpr std::string_view kProductName = "Fendrel";
inline constexpr std::string_view kVersion = "1.1.0";
inline constexpr std::string_view kIdentifier = "com.fendrel.desktop";
inline constexpr std::string_view kPackageName = "fendrel-desktop";
// The product name, a space, an em dash, a space and the tagline: 58 bytes of UTF-8.
inline constexpr std::string_view kDescription =
    "Fendrel \xE2\x80\x94 desktop access to your parish's church records";

// The address of the hosted application's sign-in page (set by the build).
std::string_view start_url();

// The main window of this application; fails only when the built-in start address does not parse.
base::Result<window::WindowConfig> main_window_config();

}  // namespace fendrel::app
