/*
 * Checks how a window entry, a monitor and a frame allowance become a window's first size and
 * position. The early tests pin the pieces: logical to physical conversion, DPI to scale, borders
 * to an allowance, and the size limits. The later ones run initial_placement, which combines them,
 * and the parameterised ones convert its logical result back to physical pixels to compare. The
 * tests of initial_placement start from main_entry(), so a change to its size, minimum or centring
 * shifts their expectations.
 */
#include "window/placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "unit/window/placement_fixtures.hpp"

namespace fendrel::window {
namespace {

// The main window's entry as far as placement reads it.
window::WindowConfig main_entry() {
    window::WindowConfig config;
    config.width = 1280.0;
    config.height = 800.0;
    config.min_width = 1024.0;
    config.min_height = 640.0;
    config.center = true;
    // Set as well, yet the tests still expect a centred 1280 by 800 window: being maximised does
    // not change the computed rectangle.
    config.maximized = true;
    return config;
}

using fixtures::kFrame;
using fixtures::monitor;

TEST(PhysicalLength, RoundsHalfAwayFromZeroAndClamps) {
    struct Case {
        double logical;
        double scale;
        std::uint32_t expected;
    };
    // 101 * 1.25 = 126.25 goes down to 126, and the exact half 800.5 goes up to 801. Negative and
    // NaN lengths give 0, and 5e9, past the 32-bit range, stops at the largest value.
    const Case cases[] = {
        {1280.0, 1.0, 1280},
        {1280.0, 1.25, 1600},
        {1280.0, 1.5, 1920},
        {1280.0, 2.0, 2560},
        {1024.0, 1.75, 1792},
        {800.5, 1.0, 801},
        {0.5, 1.0, 1},
        {0.49, 1.0, 0},
        {1.25, 1.5, 2},
        {101.0, 1.25, 126},
        {-0.4, 1.0, 0},
        {-20.0, 1.0, 0},
        {5e9, 1.0, std::numeric_limits<std::uint32_t>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_physical_length(c.logical, c.scale), c.expected)
            << c.logical << " at " << c.scale;
    }
}

TEST(PhysicalCoordinate, KeepsSignAndRoundsAwayFromZero) {
    EXPECT_EQ(to_physical_coordinate(-10.5, 1.0), -11);
    EXPECT_EQ(to_physical_coordinate(10.5, 1.0), 11);
    // The product is just under 472. Truncation would give 471, so rounding is what lets a
    // physical position survive division by the scale and multiplication back.
    EXPECT_EQ(to_physical_coordinate(314.6666666, 1.5), 472);
    EXPECT_EQ(to_physical_coordinate(-1e12, 1.0), std::numeric_limits<std::int32_t>::min());
}

TEST(ScaleFactor, IsDpiOver96WithAFailedQueryAs96) {
    EXPECT_DOUBLE_EQ(scale_factor_for_dpi(96), 1.0);
    EXPECT_DOUBLE_EQ(scale_factor_for_dpi(120), 1.25);
    EXPECT_DOUBLE_EQ(scale_factor_for_dpi(144), 1.5);
    EXPECT_DOUBLE_EQ(scale_factor_for_dpi(192), 2.0);
    // A DPI of 0 counts as 96; plain division would give a scale of 0.
    EXPECT_DOUBLE_EQ(scale_factor_for_dpi(0), 1.0);
}

// Left and top are negative because they reach outwards: 8 - (-8) = 16 across both sides, 31
// above. The bottom 8 stays a separate third value, since centring leaves it out while fitting to
// the work area counts it.
TEST(FrameAllowance, CountsBothSidesButOnlyTheTopEdge) {
    EXPECT_EQ(frame_allowance({-8, -31, 8, 8}), (FrameAllowance{16, 31, 8}));
    EXPECT_EQ(frame_allowance({-11, -45, 11, 11}), (FrameAllowance{22, 45, 11}));
    EXPECT_EQ(frame_allowance({}), (FrameAllowance{0, 0, 0}));
}

// Rounds up, so {3, 21, 4, 1} at 2 gives 7 / 2 -> 4, 21 / 2 -> 11 and 1 / 2 -> 1. Rounding the
// sides one by one would turn 1 and 1 into 2 instead of 1. A scale of 0 counts as 1, and negative
// widths give 0.
TEST(FrameAllowance, FromDeviceExtentsAtTheToolkitsScale) {
    struct Case {
        Edges widths;  // left, top, right, bottom
        int scale;
        FrameAllowance expected;
    };
    const std::vector<Case> cases = {
        {{1, 20, 1, 5}, 1, {2, 20, 5}},
        // The window manager does not scale its frame: at 2 it is half as many logical pixels,
        // the sides' sum rounded up once.
        {{1, 20, 1, 5}, 2, {1, 10, 3}},
        {{3, 21, 4, 1}, 2, {4, 11, 1}},
        {{4, 60, 4, 4}, 3, {3, 20, 2}},
        {{}, 2, {0, 0, 0}},
        {{2, 30, 2, 2}, 0, {4, 30, 2}},
        {{-1, -5, 0, -2}, 2, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame_allowance_from_extents(c.widths, c.scale), c.expected)
            << c.widths.left << "," << c.widths.top << "," << c.widths.right << ","
            << c.widths.bottom << " at " << c.scale;
    }
}

// 900 by 500 is raised to 1024 by 640. At 3000 wide the maximum cuts the width to 2000, while the
// height, still 500, stays at its minimum.
TEST(InnerSize, IsLimitedByMinimumThenMaximum) {
    window::WindowConfig config = main_entry();
    config.width = 900.0;
    config.height = 500.0;
    EXPECT_EQ(limited_inner_size(config), (LogicalSize{1024.0, 640.0}));
    config.width = 3000.0;
    config.max_width = 2000.0;
    EXPECT_EQ(limited_inner_size(config), (LogicalSize{2000.0, 640.0}));
    config.min_width = 2500.0;  // a maximum below the minimum wins
    EXPECT_EQ(limited_inner_size(config), (LogicalSize{2000.0, 640.0}));
}

struct CentringCase {
    const char* name;
    PlacementMonitor monitor;
    FrameAllowance allowance;
    PhysicalSize inner;               // physical inner size the window is centred with
    PhysicalPosition outer_top_left;  // physical, before division by the scale
};

class Centring : public testing::TestWithParam<CentringCase> {};

TEST_P(Centring, CentresTheFramedWindowOnTheWorkArea) {
    const CentringCase& c = GetParam();
    const InitialPlacement placement = initial_placement(main_entry(), c.monitor, c.allowance);
    const double scale = c.monitor.scale_factor;
    EXPECT_EQ(to_physical_size(placement.inner_size, scale), c.inner);
    ASSERT_TRUE(placement.position.has_value());
    // The placement is logical, so the expected pixel is divided by the scale, as in 469 / 1.5 =
    // 312.67. Converting it back must land on 469 again.
    EXPECT_DOUBLE_EQ(placement.position->x, c.outer_top_left.x / scale);
    EXPECT_DOUBLE_EQ(placement.position->y, c.outer_top_left.y / scale);
    EXPECT_EQ(to_physical_position(*placement.position, scale), c.outer_top_left);
}

// Each corner is the work area's origin plus half the room left by the inner size and frame,
// without the bottom border. In short_only that would be (800 - 761 - 31) / 2 = 4 down, pushing
// the 8 pixel bottom border out of the area, so the corner stays at the area's top, 50. The names
// become test name suffixes, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Monitors, Centring,
    testing::Values(
        // (1920 - 1296) / 2 = 312; (1080 - 831) / 2 = 124.5, halved toward zero.
        CentringCase{"dpi96", monitor(0, 0, 1920, 1080, 1.0), kFrame, {1280, 800}, {312, 124}},
        CentringCase{
            "dpi96_taskbar", monitor(0, 0, 1920, 1080, 1.0, 40), kFrame, {1280, 800}, {312, 104}},
        CentringCase{
            "dpi120", monitor(0, 0, 2560, 1440, 1.25, 48), {20, 39}, {1600, 1000}, {470, 176}},
        // (2880 - 1942) / 2 = 469; (1728 - 1247) / 2 = 240.5 -> 240.
        CentringCase{
            "dpi144", monitor(0, 0, 2880, 1800, 1.5, 72), {22, 47}, {1920, 1200}, {469, 240}},
        CentringCase{
            "dpi192", monitor(0, 0, 3840, 2160, 2.0, 96), {32, 62}, {2560, 1600}, {624, 201}},
        // A monitor left of and above the primary one.
        CentringCase{"offset_origin",
                     monitor(-1920, -200, 1920, 1080, 1.0),
                     kFrame,
                     {1280, 800},
                     {-1608, -76}},
        // Work areas smaller than the window, even at its minimum: the window is made to fit,
        // its whole frame inside, the bottom border too. 1024 - 16 = 1008; 768 - 31 - 8 = 729.
        CentringCase{"too_small", monitor(0, 0, 1024, 768, 1.0), kFrame, {1008, 729}, {0, 0}},
        // 1366 x 768 at 125 %: 614 logical pixels high less the taskbar.
        CentringCase{
            "laptop_125", monitor(0, 0, 1366, 768, 1.25, 48), {20, 39, 10}, {1346, 671}, {0, 0}},
        // 1920 x 1080 at 175 %: 1792 x 1120 is the minimum alone.
        CentringCase{
            "full_hd_175", monitor(0, 0, 1920, 1080, 1.75, 84), {24, 52, 12}, {1896, 932}, {0, 0}},
        // Only the height is short: the width keeps its size and stays centred.
        CentringCase{
            "short_only", monitor(100, 50, 1920, 800, 1.0), kFrame, {1280, 761}, {412, 50}}),
    [](const testing::TestParamInfo<CentringCase>& case_info) { return case_info.param.name; });

// kFrame is passed in but must be ignored: (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140,
// against 312 and 124 with a frame.
TEST(InitialPlacement, UndecoratedWindowHasNoAllowance) {
    window::WindowConfig config = main_entry();
    config.decorations = false;
    const InitialPlacement placement =
        initial_placement(config, monitor(0, 0, 1920, 1080, 1.0), kFrame);
    ASSERT_TRUE(placement.position);
    EXPECT_EQ(to_physical_position(*placement.position, 1.0), (PhysicalPosition{320, 140}));
}

TEST(InitialPlacement, WithoutCentringUsesTheEntryPositionOrNone) {
    window::WindowConfig config = main_entry();
    config.center = false;
    EXPECT_FALSE(initial_placement(config, monitor(0, 0, 1920, 1080, 1.0), kFrame).position);
    config.x = 40.0;
    config.y = 60.0;
    const auto placement = initial_placement(config, monitor(0, 0, 1920, 1080, 1.0), kFrame);
    ASSERT_TRUE(placement.position);
    EXPECT_EQ(placement.position->x, 40.0);
    EXPECT_EQ(placement.position->y, 60.0);
    EXPECT_EQ(placement.inner_size, (LogicalSize{1280.0, 800.0}));
}

// Centring and overflow prevention are both on, but without a monitor there is no work area to
// apply them to, so the entry's own position and size come through unchanged.
TEST(InitialPlacement, PositionOutsideEveryMonitorSkipsCentringAndOverflow) {
    window::WindowConfig config = main_entry();
    config.x = 9000.0;
    config.y = 9000.0;
    config.prevent_overflow = window::PreventOverflow{true};
    const auto placement = initial_placement(config, std::nullopt, kFrame);
    ASSERT_TRUE(placement.position);
    EXPECT_EQ(placement.position->x, 9000.0);
    EXPECT_EQ(placement.inner_size, (LogicalSize{1280.0, 800.0}));
}

TEST(InitialPlacement, NoMonitorMeansNoCentringAndNoFitting) {
    // A monitor the system cannot describe is no monitor: the system places the window, at the
    // entry's size.
    const window::WindowConfig config = main_entry();
    // Guards the premise: if main_entry() stopped asking for centring, the missing position below
    // would prove nothing.
    ASSERT_TRUE(config.center);
    const auto placement = initial_placement(config, std::nullopt, kFrame);
    EXPECT_FALSE(placement.position);
    EXPECT_EQ(placement.inner_size, (LogicalSize{1280.0, 800.0}));
}

struct OverflowCase {
    const char* name;
    window::PreventOverflow rule;
    PlacementMonitor monitor;
    PhysicalSize inner;
};

class Overflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(Overflow, ShrinksTheInnerSizeToTheWorkAreaLessMargin) {
    const OverflowCase& c = GetParam();
    window::WindowConfig config = main_entry();
    // Centring also fits the window to the work area, so it is off to leave the overflow rule
    // alone at work. The minimum sizes go too, so they cannot bear on a result such as 0 by 0.
    config.center = false;
    config.min_width.reset();
    config.min_height.reset();
    config.prevent_overflow = c.rule;
    const auto placement = initial_placement(config, c.monitor, kFrame);
    EXPECT_EQ(to_physical_size(placement.inner_size, c.monitor.scale_factor), c.inner);
}

// The height loses only the top edge here, not the bottom border: "scaled" gives 1920 - 16 = 1904
// by 1080 - 31 = 1049. "margin" takes 1366 - 16 - 100 = 1250, while 900 - 31 - 50 = 819 leaves the
// height of 800 alone. A margin larger than the area stops at 0 instead of going negative.
INSTANTIATE_TEST_SUITE_P(
    Rules, Overflow,
    testing::Values(OverflowCase{"fits", true, monitor(0, 0, 1920, 1080, 1.0), {1280, 800}},
                    OverflowCase{"off", false, monitor(0, 0, 1024, 600, 1.0), {1280, 800}},
                    // 728 - 31 = 697 high; the width fits.
                    OverflowCase{"too_high", true, monitor(0, 0, 1366, 768, 1.0, 40), {1280, 697}},
                    OverflowCase{"margin",
                                 window::OverflowMargin{100, 50},
                                 monitor(0, 0, 1366, 900, 1.0),
                                 {1250, 800}},
                    OverflowCase{"scaled", true, monitor(0, 0, 1920, 1080, 1.5), {1904, 1049}},
                    OverflowCase{"margin_beyond_area",
                                 window::OverflowMargin{5000, 5000},
                                 monitor(0, 0, 1366, 768, 1.0),
                                 {0, 0}}),
    [](const testing::TestParamInfo<OverflowCase>& case_info) { return case_info.param.name; });

TEST(MonitorContaining, TakesThePositionAtEachMonitorsScale) {
    // At 2.0 the second monitor covers logical 960 to 2880 and so overlaps the first one's 0 to
    // 1920; there the earlier entry in the list wins.
    const std::vector<PlacementMonitor> monitors = {monitor(0, 0, 1920, 1080, 1.0),
                                                    monitor(1920, 0, 3840, 2160, 2.0)};
    EXPECT_EQ(monitor_containing(monitors, {100.0, 100.0}), 0U);
    // 1500 logical is 1500 physical on the first monitor and 3000 on the second.
    EXPECT_EQ(monitor_containing(monitors, {1500.0, 10.0}), 0U);
    EXPECT_EQ(monitor_containing(monitors, {2000.0, 10.0}), 1U);
    EXPECT_EQ(monitor_containing(monitors, {-5.0, 10.0}), std::nullopt);
    // On the second monitor 1080 * 2 = 2160 is just past the bottom, so that edge is excluded too.
    EXPECT_EQ(monitor_containing(monitors, {1920.0, 1080.0}), std::nullopt);  // right edge excluded
}

}  // namespace
}  // namespace fendrel::window
