/*
 * Runs choose_desktop_theme over a table of desktop reports, each a colour scheme value that may
 * be absent, the toolkit's dark preference and the name of its theme. An explicit light or dark
 * scheme decides alone; otherwise either sign from the toolkit is enough for dark, and light is
 * what remains.
 */
#include "window/desktop_theme.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

struct ThemeCase {
    const char* what;
    DesktopThemeInputs inputs;
    Theme expected;
};

TEST(DesktopTheme, TheDesktopsColourSchemeWinsElseTheToolkitDecides) {
    // A theme name counts as dark by its ending, whatever the letter case: "Mint-Y-Dark" does,
    // "Darkness" does not.
    const ThemeCase cases[] = {
        {"explicit dark", {kColorSchemePreferDark, false, "Adwaita"}, Theme::dark},
        {"explicit light over a dark toolkit",
         {kColorSchemePreferLight, true, "Adwaita-dark"},
         Theme::light},
        {"no preference, light toolkit", {0u, false, "Adwaita"}, Theme::light},
        {"no preference, toolkit prefers dark", {0u, true, "Adwaita"}, Theme::dark},
        {"no desktop answer, dark theme variant", {std::nullopt, false, "Yaru-dark"}, Theme::dark},
        {"theme variant named in capitals", {std::nullopt, false, "Mint-Y-Dark"}, Theme::dark},
        {"unknown value falls back", {7u, false, "Adwaita-dark"}, Theme::dark},
        {"dark inside a name is no variant", {std::nullopt, false, "Darkness"}, Theme::light},
        {"a name that is only the suffix", {std::nullopt, false, "-dark"}, Theme::dark},
        {"nothing at all", {std::nullopt, false, ""}, Theme::light},
    };
    for (const ThemeCase& c : cases) {
        EXPECT_EQ(choose_desktop_theme(c.inputs), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace fendrel::window
