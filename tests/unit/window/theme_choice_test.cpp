/*
 * Checks how the light or dark theme is chosen and which Windows builds support it. A fake set of
 * sources feeds the decision, so each row of the table fixes what the registry-like value, the
 * system query and the contrast query answer. The order under test is support first, then the
 * stated preference, then the light value, then the system query, with high contrast turning a
 * dark result from those sources back to light.
 */
#include "window/theme_choice.hpp"

#include <gtest/gtest.h>

#include "window/os_version.hpp"

namespace fendrel::window {
namespace {

// Answers as configured and counts what was asked.
struct FakeSources final : ThemeSources {
    std::optional<std::uint32_t> light_value;
    std::optional<bool> system_dark;
    std::optional<bool> high_contrast;
    // Mutable because the query that counts itself is a const override.
    mutable int system_queries = 0;

    std::optional<std::uint32_t> apps_use_light_theme() const override { return light_value; }
    std::optional<bool> should_apps_use_dark_mode() const override {
        ++system_queries;
        return system_dark;
    }
    std::optional<bool> high_contrast_on() const override { return high_contrast; }
};

struct ThemeCase {
    const char* name;
    bool supported;
    // Empty means that no preference was stated, which leaves the decision to the sources.
    std::optional<Theme> preferred;
    std::optional<std::uint32_t> light_value;
    std::optional<bool> system_dark;
    std::optional<bool> high_contrast;
    Theme expected;
};

class ThemeDecision : public testing::TestWithParam<ThemeCase> {};

TEST_P(ThemeDecision, FollowsTheUsersAppTheme) {
    const ThemeCase& c = GetParam();
    FakeSources sources;
    sources.light_value = c.light_value;
    sources.system_dark = c.system_dark;
    sources.high_contrast = c.high_contrast;
    EXPECT_EQ(choose_theme(c.supported, c.preferred, sources), c.expected);
}

constexpr auto L = Theme::light;
constexpr auto D = Theme::dark;
constexpr std::optional<Theme> none;
constexpr std::optional<std::uint32_t> unread;
constexpr std::optional<bool> absent;

// Each row isolates one step of the order. With the value 0 the answer is dark, yet high contrast
// makes it light; an absent contrast answer counts as off, so the result stays dark. A preference
// for dark wins over the value 1, but not over a system without support.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeDecision,
    testing::Values(
        ThemeCase{"light_value", true, none, 1U, absent, false, L},
        ThemeCase{"any_nonzero_is_light", true, none, 7U, true, false, L},
        ThemeCase{"zero_is_dark", true, none, 0U, absent, false, D},
        ThemeCase{"high_contrast_keeps_light", true, none, 0U, absent, true, L},
        ThemeCase{"failed_contrast_query_stays_dark", true, none, 0U, absent, absent, D},
        ThemeCase{"unreadable_value_asks_system_dark", true, none, unread, true, false, D},
        ThemeCase{"unreadable_value_asks_system_light", true, none, unread, false, false, L},
        ThemeCase{"no_value_no_query_is_light", true, none, unread, absent, false, L},
        ThemeCase{"system_dark_with_contrast", true, none, unread, true, true, L},
        ThemeCase{"unsupported_is_light", false, none, 0U, true, false, L},
        ThemeCase{"unsupported_ignores_preference", false, D, 0U, true, false, L},
        ThemeCase{"preferred_light_wins", true, L, 0U, true, false, L},
        ThemeCase{"preferred_dark_wins", true, D, 1U, false, false, D}),
    [](const testing::TestParamInfo<ThemeCase>& case_info) { return case_info.param.name; });

TEST(ThemeDecision, AsksTheSystemOnlyWhenTheValueCannotBeRead) {
    FakeSources sources;
    sources.light_value = 0U;
    sources.system_dark = false;
    choose_theme(true, std::nullopt, sources);
    EXPECT_EQ(sources.system_queries, 0);
    // With the value gone the system has to be asked. The counter is not reset between the calls,
    // so 1 here means that the first call added nothing.
    sources.light_value.reset();
    choose_theme(true, std::nullopt, sources);
    EXPECT_EQ(sources.system_queries, 1);
}

TEST(OsVersion, GatesDarkModeAndTheCaptionAttributeByBuild) {
    struct Case {
        OsVersion version;
        bool dark;
        std::uint32_t attribute;
        bool windows11;
    };
    // The rows stand on both sides of each limit: dark mode is refused at 17134 and supported at
    // 17763, the attribute changes from 19 to 20 between 18985 and 18986, and 22000 already counts
    // as Windows 11.
    const Case cases[] = {
        {{6, 3, 9600}, false, 19, false},  {{10, 0, 17134}, false, 19, false},
        {{10, 0, 17763}, true, 19, false}, {{10, 0, 18985}, true, 19, false},
        {{10, 0, 18986}, true, 20, false}, {{10, 0, 19045}, true, 20, false},
        {{10, 0, 22000}, true, 20, true},  {{10, 0, 26100}, true, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.build);
        EXPECT_EQ(supports_dark_mode(c.version), c.dark);
        EXPECT_EQ(dark_caption_attribute(c.version), c.attribute);
        EXPECT_EQ(is_windows_11_or_later(c.version), c.windows11);
    }
}

}  // namespace
}  // namespace fendrel::window
