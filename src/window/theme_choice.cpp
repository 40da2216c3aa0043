/*
 * Settles the theme by early returns, so the sources are queried only when neither missing support
 * nor a preference has decided.
 */
#include "window/theme_choice.hpp"

namespace fendrel::window {

Theme choose_theme(bool dark_mode_supported, std::optional<Theme> preferred,
                   const ThemeSources& sources) {
    if (!dark_mode_supported) {
        return Theme::light;
    }
    if (preferred) {
        return *preferred;
    }
    bool dark = false;
    if (const auto light_value = sources.apps_use_light_theme()) {
        dark = *light_value == 0;
    } else {
        dark = sources.should_apps_use_dark_mode().value_or(false);
    }
    // Asked only for a dark result; a failed query counts as off.
    if (dark && sources.high_contrast_on().value_or(false)) {
        return Theme::light;
    }
    return dark ? Theme::dark : Theme::light;
}

}  // namespace fendrel::window
