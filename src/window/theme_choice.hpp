#pragma once

#include <cstdint>
#include <optional>

#include "window/window_interface.hpp"

// Which theme a window's caption takes.
namespace fendrel::window {

// What the system says about the user's theme; each answer is asked for only when needed.
class ThemeSources {
  public:
    virtual ~ThemeSources() = default;
    // The user's "AppsUseLightTheme" value; absent when it cannot be read.
    virtual std::optional<std::uint32_t> apps_use_light_theme() const = 0;
    // The system's own dark-mode query; absent when the system has none.
    virtual std::optional<bool> should_apps_use_dark_mode() const = 0;
    // Whether high contrast is on; absent when the query failed.
    virtual std::optional<bool> high_contrast_on() const = 0;
};

// Without dark-mode support a window is light. A preferred theme wins. Otherwise the user's app
// theme decides (the system query standing in when the value cannot be read), and high contrast
// keeps the caption light.
Theme choose_theme(bool dark_mode_supported, std::optional<Theme> preferred,
                   const ThemeSources& sources);

}  // namespace fendrel::window
