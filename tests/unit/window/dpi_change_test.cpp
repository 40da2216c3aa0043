/*
 * Checks how a window follows a change of DPI, in three stages that are tested apart: planning the
 * new scale and inner size, placing the outer rectangle, and shifting that rectangle until a
 * monitor lookup names the wanted monitor. The plan is driven by a table of cases, the rectangle
 * by filled-in inputs with exact edges as results. For the stepping, the tests pass their own
 * lookup and count its calls, so the number of steps is checked as well as the place reached. No
 * real window or monitor is involved.
 */
#include "window/dpi_change.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

struct ChangeCase {
    const char* name;
    // The rows below fill it in this order: the old scale, the new DPI, the current inner size,
    // maximized, fullscreen, and an optional flag that is false for an outline drag and empty for
    // a failed query.
    DpiChangeInput input;
    std::optional<PhysicalSize> expected;  // absent: no change at all
    // Not compared when expected is absent, so the 1.0 in same_dpi has no effect.
    double scale;
};

class DpiChangePlan : public testing::TestWithParam<ChangeCase> {};

TEST_P(DpiChangePlan, KeepsLogicalSizeOfRestoredWindowsOnly) {
    const ChangeCase& c = GetParam();
    const auto change = plan_dpi_change(c.input);
    if (!c.expected) {
        EXPECT_FALSE(change);
        return;
    }
    // Has to be an ASSERT: the lines below read through change, which must not be empty there.
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->scale_factor, c.scale);
    EXPECT_EQ(change->inner_size, *c.expected);
}

// A restored window is scaled by new scale over old: from150_to100 gives 1920 / 1.5 * 1.0 = 1280.
// The rows that keep their size still report the new scale of 1.5, so a kept size is not the same
// as no change.
INSTANTIATE_TEST_SUITE_P(
    Cases, DpiChangePlan,
    testing::Values(
        ChangeCase{"same_dpi", {1.0, 96, {1280, 800}, false, false, true}, std::nullopt, 1.0},
        ChangeCase{
            "to150", {1.0, 144, {1280, 800}, false, false, true}, PhysicalSize{1920, 1200}, 1.5},
        ChangeCase{
            "to125", {1.0, 120, {1280, 800}, false, false, true}, PhysicalSize{1600, 1000}, 1.25},
        ChangeCase{
            "to200", {1.0, 192, {1280, 800}, false, false, true}, PhysicalSize{2560, 1600}, 2.0},
        ChangeCase{"from150_to100",
                   {1.5, 96, {1920, 1200}, false, false, true},
                   PhysicalSize{1280, 800},
                   1.0},
        // 1001 / 1.25 = 800.8 logical, * 1.5 = 1201.2 -> 1201.
        ChangeCase{"rounding",
                   {1.25, 144, {1001, 999}, false, false, true},
                   PhysicalSize{1201, 1199},
                   1.5},
        ChangeCase{"maximized_keeps_size",
                   {1.0, 144, {1920, 1040}, true, false, true},
                   PhysicalSize{1920, 1040},
                   1.5},
        ChangeCase{"fullscreen_keeps_size",
                   {1.0, 144, {1920, 1080}, false, true, true},
                   PhysicalSize{1920, 1080},
                   1.5},
        ChangeCase{"outline_drag_keeps_size",
                   {1.0, 144, {1280, 800}, false, false, false},
                   PhysicalSize{1280, 800},
                   1.5},
        ChangeCase{"failed_query_keeps_size",
                   {1.0, 144, {1280, 800}, false, false, std::nullopt},
                   PhysicalSize{1280, 800},
                   1.5}),
    [](const testing::TestParamInfo<ChangeCase>& case_info) { return case_info.param.name; });

TEST(DpiChangedRect, TakesSuggestedTopLeftAndNewSize) {
    DpiRectInput input;
    // The suggested size, 1900 x 1200, differs from new_outer_size so that the two cannot be mixed
    // up: right is 2000 + 1942 = 3942 and bottom is 100 + 1247 = 1347.
    input.suggested = {2000, 100, 2000 + 1900, 100 + 1200};
    input.new_outer_size = {1942, 1247};
    input.window = {100, 100, 1396, 931};
    EXPECT_EQ(dpi_changed_rect(input), (Edges{2000, 100, 3942, 1347}));
}

TEST(DpiChangedRect, KeepsTheCursorsRelativePlaceWhileDragging) {
    DpiRectInput input;
    input.suggested = {1800, 100, 3000, 900};
    input.new_outer_size = {2000, 1200};
    input.window = {1000, 100, 2000, 700};  // 1000 wide, cursor at 25 %
    input.user_dragging = true;
    input.cursor_x = 1250;
    const Edges rect = dpi_changed_rect(input);
    // The cursor is 250 of 1000 pixels into the old window, so it must be 0.25 * 2000 = 500 into
    // the new one. The left edge is therefore 750, not the suggested 1800.
    EXPECT_EQ(rect.left, 1250 - 500);
    EXPECT_EQ(rect.right - rect.left, 2000);
    EXPECT_EQ(rect.top, 100);
}

// Two monitors side by side; a rectangle belongs to the one holding more of its width.
struct TwoMonitors {
    Edges left{0, 0, 1920, 1080};
    Edges right{1920, 0, 1920 + 3840, 2160};
    int calls = 0;
    Edges operator()(const Edges& r) {
        ++calls;
        // An overlap can come out negative when the rectangle lies wholly on the other side, so it
        // is cut to 0. Heights play no part.
        const std::int64_t on_left = std::max(0, std::min(r.right, left.right) - r.left);
        const std::int64_t on_right = std::max(0, r.right - std::max(r.left, right.left));
        // A tie goes to the left monitor, which decides the exact pixel at which the stepping test
        // below changes sides.
        return on_left >= on_right ? left : right;
    }
};

TEST(StepOntoMonitor, MovesTowardTheWindowsMonitorUntilItHoldsTheRect) {
    TwoMonitors monitors;
    // Mostly on the left monitor although the window is on the right one.
    const Edges start{500, 100, 2500, 900};
    // The start has 1420 pixels on the left and 580 on the right. At left = 920 both hold 1000 and
    // the tie still says left, so the first place that counts as right is 921.
    const Edges moved =
        step_onto_monitor(start, monitors.right, [&](const Edges& r) { return monitors(r); });
    EXPECT_EQ(monitors(moved), monitors.right);
    EXPECT_EQ(moved.right - moved.left, 2000);
    EXPECT_EQ(moved.top, 100);
    // One pixel short of that it would still be on the left monitor.
    const Edges one_back{moved.left - 1, moved.top, moved.right - 1, moved.bottom};
    EXPECT_EQ(monitors(one_back), monitors.left);
}

TEST(StepOntoMonitor, LeavesARectAloneThatIsOnTheWindowsMonitor) {
    TwoMonitors monitors;
    const Edges start{2000, 100, 3000, 900};
    // The lambda refers to monitors instead of copying it, so the calls are counted in the object
    // read below.
    EXPECT_EQ(step_onto_monitor(start, monitors.right, [&](const Edges& r) { return monitors(r); }),
              start);
    EXPECT_EQ(monitors.calls, 1);
}

TEST(StepOntoMonitor, GivesUpAfterTheDistanceBetweenTheMonitors) {
    const Edges window_monitor{100, 0, 200, 100};
    const Edges other{0, 0, 100, 100};
    int calls = 0;
    // A monitor lookup that never names the window's monitor.
    const Edges moved = step_onto_monitor({0, 0, 50, 50}, window_monitor, [&](const Edges&) {
        ++calls;
        return other;
    });
    EXPECT_EQ(moved, (Edges{100, 0, 150, 50}));
    // The left edges are 100 pixels apart: one lookup for the start and one after each of 100
    // single-pixel steps. Without this limit such a lookup would keep the loop going forever.
    EXPECT_EQ(calls, 101);
}

}  // namespace
}  // namespace fendrel::window
