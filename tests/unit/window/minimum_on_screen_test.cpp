/*
 * Checks how window sizes are fitted to a work area, one test for the minimum size and one for the
 * size a window is restored to: what fits is left alone, what does not is cut down.
 */
#include "window/minimum_on_screen.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(MinimumOnScreen, TheMinimumNeverExceedsTheWorkArea) {
    const SizeLimits limits{1024.0, 640.0, std::nullopt, std::nullopt};
    const std::pair<LogicalSize, LogicalSize> cases[] = {
        {{1920.0, 1040.0}, {1024.0, 640.0}},  // room enough
        {{1000.0, 1040.0}, {1000.0, 640.0}},  // too narrow
        {{1280.0, 600.0}, {1024.0, 600.0}},   // too low
        {{800.0, 560.0}, {800.0, 560.0}},     // both
        {{0.0, 0.0}, {0.0, 0.0}},             // no work area reported
    };
    for (const auto& [available, expected] : cases) {
        EXPECT_EQ(minimum_within(limits, available), expected)
            << available.width << "x" << available.height;
    }
    // Without a minimum the result is zero, not the work area. The parentheses around LogicalSize
    // keep the preprocessor from splitting the macro's argument at the comma in the braces.
    EXPECT_EQ(minimum_within(SizeLimits{}, {1920.0, 1080.0}), (LogicalSize{0.0, 0.0}));
}

TEST(MinimumOnScreen, TheRestoredSizeFitsTheWorkArea) {
    EXPECT_EQ(restored_size_within({1280.0, 800.0}, {1920.0, 1040.0}),
              (LogicalSize{1280.0, 800.0}));
    EXPECT_EQ(restored_size_within({1280.0, 800.0}, {1024.0, 728.0}), (LogicalSize{1024.0, 728.0}));
}

}  // namespace
}  // namespace fendrel::window
