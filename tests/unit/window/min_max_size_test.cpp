#include "window/min_max_size.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

// Logical minimum width and height, then maximum width and height, which are unset here.
const SizeLimits kMainLimits{1024.0, 640.0, std::nullopt, std::nullopt};
constexpr TrackSize kSystemMin{136, 39};
constexpr TrackSize kSystemMax{3862, 2182};

struct DpiCase {
    const char* name;
    double scale;
    // In the order left, top, right, bottom.
    FrameInsets insets;  // frame at that DPI
    TrackSize min_inner;
};

class MinimumAtDpi : public testing::TestWithParam<DpiCase> {};

TEST_P(MinimumAtDpi, ClientAreaNeverGoesBelow1024By640Logical) {
    const DpiCase& c = GetParam();
    const auto min = min_track_size(kMainLimits, c.scale, kSystemMin, c.insets);
    ASSERT_TRUE(min);
    // At p125 the width is 1024 * 1.25 = 1280, plus 9 + 9 = 1298; the height is 800 + 38 + 9 =
    // 847.
    EXPECT_EQ(min->width, c.min_inner.width + c.insets.left + c.insets.right);
    EXPECT_EQ(min->height, c.min_inner.height + c.insets.top + c.insets.bottom);
    // These limits hold no maximum, so the system's own value is not replaced.
    EXPECT_FALSE(max_track_size(kMainLimits, c.scale, kSystemMax, c.insets));
}

INSTANTIATE_TEST_SUITE_P(Scales, MinimumAtDpi,
                         testing::Values(DpiCase{"p100", 1.0, {8, 31, 8, 8}, {1024, 640}},
                                         DpiCase{"p125", 1.25, {9, 38, 9, 9}, {1280, 800}},
                                         DpiCase{"p150", 1.5, {11, 45, 11, 11}, {1536, 960}},
                                         DpiCase{"p175", 1.75, {12, 52, 12, 12}, {1792, 1120}},
                                         DpiCase{"p200", 2.0, {15, 60, 15, 15}, {2048, 1280}}),
                         [](const testing::TestParamInfo<DpiCase>& case_info) {
                             return case_info.param.name;
                         });

// On a small screen at a high scale the minimum is larger than the monitor: it is cut to the
// work area, axis by axis, so that a maximised window is not forced past the monitor.
TEST(MinimumSize, IsCutToTheWorkAreaWhereItDoesNotFit) {
    struct Case {
        const char* name;
        double scale;
        FrameInsets insets;
        PhysicalSize work_area;
        TrackSize expected;
    };
    // At 1366x768_at_125 the outer minimum is 1298 x 847: the width fits and stays, the height is
    // cut to 728. In both_axes 2078 x 1355 is cut on each axis.
    const Case cases[] = {
        {"fits", 1.0, {8, 31, 8, 8}, {1920, 1040}, {1040, 679}},
        {"exactly", 1.0, {8, 31, 8, 8}, {1040, 679}, {1040, 679}},
        {"1366x768_at_125", 1.25, {9, 38, 9, 9}, {1366, 728}, {1298, 728}},
        {"1920x1080_at_175", 1.75, {12, 52, 12, 12}, {1920, 1040}, {1816, 1040}},
        {"both_axes", 2.0, {15, 60, 15, 15}, {1920, 1080}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        const auto min = min_track_size(kMainLimits, c.scale, kSystemMin, c.insets);
        ASSERT_TRUE(min) << c.name;
        EXPECT_EQ(fit_to_work_area(*min, c.work_area), c.expected) << c.name;
    }
}

TEST(FrameInsets, AreTheNegatedLeftAndTopAndThePlainRightAndBottom) {
    EXPECT_EQ(frame_insets({-8, -31, 8, 8}), (FrameInsets{8, 31, 8, 8}));
}

// Once one axis has a minimum, the other needs a value too. It comes from the system minimum,
// which is scaled and given the frame like a configured one.
TEST(MinimumSize, AnAxisWithoutMinimumTakesTheSystemValueScaled) {
    const SizeLimits width_only{500.0, std::nullopt, std::nullopt, std::nullopt};
    const auto min = min_track_size(width_only, 1.5, kSystemMin, {8, 31, 8, 8});
    ASSERT_TRUE(min);
    EXPECT_EQ(min->width, 750 + 16);
    EXPECT_EQ(min->height, 59 + 39);  // 39 * 1.5 = 58.5, rounded away from zero
}

TEST(MinimumSize, NoneWithoutAnyMinimum) {
    EXPECT_FALSE(min_track_size({}, 1.0, kSystemMin, {8, 31, 8, 8}));
}

TEST(MaximumSize, FollowsTheMaximumWhenOneIsSet) {
    const SizeLimits limits{std::nullopt, std::nullopt, 1600.0, 900.0};
    const auto max = max_track_size(limits, 1.25, kSystemMax, {9, 38, 9, 9});
    ASSERT_TRUE(max);
    // 1600 * 1.25 = 2000 with 9 + 9 of frame, and 900 * 1.25 = 1125 with 38 + 9.
    EXPECT_EQ(*max, (TrackSize{2000 + 18, 1125 + 47}));
}

TEST(OuterSize, ClampsToTheSystemsSignedRange) {
    const TrackSize outer = outer_size_for({4'000'000'000U, 10}, {8, 31, 8, 8});
    // 4,000,000,000 fits the unsigned input but not a signed 32-bit result, so it stops at the
    // largest value; the height is a plain 10 + 31 + 8.
    EXPECT_EQ(outer.width, 2'147'483'647);
    EXPECT_EQ(outer.height, 49);
}

}  // namespace
}  // namespace fendrel::window
