// The monitor a new window starts on, its restored rectangle there and what it then becomes.
#include "window/window_start.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "unit/window/placement_fixtures.hpp"

namespace fendrel::window {
namespace {

using fixtures::kFrame;
using fixtures::monitor;

// A primary monitor with a taskbar, and one at 200 % to its left; their logical rectangles do
// not overlap.
const PlacementMonitor kPrimary = monitor(0, 0, 1920, 1080, 1.0, 40);
const PlacementMonitor kLeft = monitor(-3840, 0, 3840, 2160, 2.0);
const MonitorLayout kTwoMonitors{{kPrimary, kLeft}, kPrimary};

struct StartCase {
    const char* name;
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    bool center = false;
    bool maximized = false;
    bool fullscreen = false;
    MonitorLayout layout = kTwoMonitors;
    WindowStart expected;
};

class WindowStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(WindowStartTest, ChoosesTheMonitorAndTheRestoredRectangle) {
    const StartCase& c = GetParam();
    WindowConfig config;
    config.width = 800.0;
    config.height = 600.0;
    config.x = c.x;
    config.y = c.y;
    config.center = c.center;
    config.maximized = c.maximized;
    config.fullscreen = c.fullscreen;
    const WindowStart start = window_start(config, c.layout, kFrame);
    EXPECT_EQ(start.position, c.expected.position);
    EXPECT_EQ(start.inner_size, c.expected.inner_size);
    EXPECT_EQ(start.state, c.expected.state);
}

// (1920 - 816) / 2 = 552 across; (1040 - 631) / 2 = 204 down, above the taskbar.
constexpr PhysicalPosition kCentredOnPrimary{552, 204};

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowStartTest,
    testing::Values(
        // No position and no centring: the system places the window, sized at the primary's
        // scale.
        StartCase{.name = "system_places", .expected = {std::nullopt, {800, 600}}},
        StartCase{
            .name = "primary_at_150_percent",
            .layout = {{kLeft, monitor(0, 0, 2880, 1620, 1.5)}, monitor(0, 0, 2880, 1620, 1.5)},
            .expected = {std::nullopt, {1200, 900}}},
        StartCase{.name = "centred_on_the_primary",
                  .center = true,
                  .expected = {kCentredOnPrimary, {800, 600}}},
        // Taken at each monitor's scale, -1000 is on the left monitor only: -2000 physical.
        StartCase{.name = "at_its_position_on_a_scaled_monitor",
                  .x = -1000.0,
                  .y = 100.0,
                  .expected = {PhysicalPosition{-2000, 200}, {1600, 1200}}},
        // Centred on the monitor holding the position, not on the primary:
        // -3840 + (3840 - 1616) / 2 = -2728; (2160 - 1231) / 2 = 464.
        StartCase{.name = "centred_on_the_monitor_of_its_position",
                  .x = -1000.0,
                  .y = 100.0,
                  .center = true,
                  .expected = {PhysicalPosition{-2728, 464}, {1600, 1200}}},
        // A position on no monitor is neither centred nor kept: the system places the window.
        StartCase{.name = "position_on_no_monitor",
                  .x = 9000.0,
                  .y = 9000.0,
                  .center = true,
                  .expected = {std::nullopt, {800, 600}}},
        // Half a position is none: the primary monitor, centred.
        StartCase{.name = "only_x",
                  .x = -1000.0,
                  .center = true,
                  .expected = {kCentredOnPrimary, {800, 600}}},
        // A primary the system cannot describe: no centring, and the scale is 1 whatever the
        // other monitors'.
        StartCase{.name = "primary_not_described",
                  .center = true,
                  .layout = {{kLeft}, std::nullopt},
                  .expected = {std::nullopt, {800, 600}}},
        StartCase{.name = "maximized",
                  .center = true,
                  .maximized = true,
                  .expected = {kCentredOnPrimary, {800, 600}, StartState::maximized}},
        // Fullscreen wins over maximised; the restored rectangle is the same.
        StartCase{
            .name = "fullscreen",
            .x = -1000.0,
            .y = 100.0,
            .maximized = true,
            .fullscreen = true,
            .expected = {PhysicalPosition{-2000, 200}, {1600, 1200}, StartState::fullscreen}}),
    [](const testing::TestParamInfo<StartCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace fendrel::window
