#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "window/window_interface.hpp"

// The light or dark preference of a free desktop: the desktop's colour-scheme setting where it
// offers one, else the toolkit's own dark preference.
namespace fendrel::window {

// The freedesktop "color-scheme" values: 0 no preference, 1 prefer dark, 2 prefer light.
inline constexpr std::uint32_t kColorSchemePreferDark = 1;
inline constexpr std::uint32_t kColorSchemePreferLight = 2;

struct DesktopThemeInputs {
    // The desktop's colour-scheme value; absent when no desktop service answers.
    std::optional<std::uint32_t> color_scheme;
    // The toolkit's "prefer dark" setting and theme name, as the desktop left them.
    bool toolkit_prefers_dark = false;
    std::string_view toolkit_theme_name;
};

// An explicit dark or light colour scheme decides; "no preference", an unknown value or no
// answer leave it to the toolkit, dark when it prefers dark or its theme is a dark variant.
Theme choose_desktop_theme(const DesktopThemeInputs& inputs);

}  // namespace fendrel::window
