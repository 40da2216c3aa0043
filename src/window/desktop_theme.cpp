/*
 * Turns the desktop's settings into one theme by asking them in order of precedence, ending in
 * light when nothing speaks for dark.
 */
#include "window/desktop_theme.hpp"

namespace fendrel::window {

namespace {

// "Adwaita-dark", "Yaru-dark", "Mint-Y-Dark": dark variants name themselves so.
bool is_dark_theme_name(std::string_view name) {
    constexpr std::string_view suffix = "-dark";
    // Guards the subtraction below, which would wrap around for a name shorter than the suffix,
    // such as an empty one.
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = end[i];
        // Only ASCII letters are folded, whatever the locale.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

Theme choose_desktop_theme(const DesktopThemeInputs& inputs) {
    // An absent value equals neither constant, so it falls through both tests just as 0 does.
    if (inputs.color_scheme == kColorSchemePreferDark) {
        return Theme::dark;
    }
    if (inputs.color_scheme == kColorSchemePreferLight) {
        return Theme::light;
    }
    if (inputs.toolkit_prefers_dark || is_dark_theme_name(inputs.toolkit_theme_name)) {
        return Theme::dark;
    }
    return Theme::light;
}

}  // namespace fendrel::window
