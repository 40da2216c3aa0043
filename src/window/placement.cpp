/*
 * Turns a window's entry, an optional monitor and a frame allowance into an inner size and a
 * position. The entry's logical size is limited first, then converted at the monitor's scale, so
 * that the overflow and centring arithmetic runs in physical pixels; the results are written back
 * as logical values. Sizes and coordinates share one rounding and clamping helper, and sums of
 * edges and frames are widened to 64 bits. No state is kept between calls.
 */
#include "window/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace fendrel::window {

namespace {

// Rounds half away from zero and clamps into the range of `Int`; NaN becomes 0.
template <class Int>
Int round_clamped(double value) {
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (std::isnan(value)) {
        return Int{0};
    }
    const double rounded = std::round(value);  // halves go away from zero
    // Casting a double outside the target's range is undefined behaviour, so both ends are tested
    // before the cast. For an unsigned target the low bound is 0, which turns -12.5 into 0.
    if (rounded <= low) {
        return std::numeric_limits<Int>::min();
    }
    if (rounded >= high) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(rounded);
}

// Widened before the addition, because a position near the 32-bit limit plus a width would not
// fit. The result is the first column past the rectangle.
std::int64_t right_of(const PhysicalRect& rect) {
    return std::int64_t{rect.position.x} + rect.size.width;
}

std::int64_t bottom_of(const PhysicalRect& rect) {
    return std::int64_t{rect.position.y} + rect.size.height;
}

// Space left in the work area once the margin is taken off, never negative.
std::int64_t remaining(std::uint32_t work, std::uint32_t margin) {
    return std::max<std::int64_t>(0, std::int64_t{work} - margin);
}

}  // namespace

double scale_factor_for_dpi(std::uint32_t dpi) {
    return dpi == 0 ? 1.0 : static_cast<double>(dpi) / kBaseDpi;
}

std::uint32_t to_physical_length(double logical, double scale_factor) {
    return round_clamped<std::uint32_t>(logical * scale_factor);
}

PhysicalSize to_physical_size(LogicalSize logical, double scale_factor) {
    return {to_physical_length(logical.width, scale_factor),
            to_physical_length(logical.height, scale_factor)};
}

std::int32_t to_physical_coordinate(double logical, double scale_factor) {
    return round_clamped<std::int32_t>(logical * scale_factor);
}

PhysicalPosition to_physical_position(window::LogicalPosition logical, double scale_factor) {
    return {to_physical_coordinate(logical.x, scale_factor),
            to_physical_coordinate(logical.y, scale_factor)};
}

FrameAllowance frame_allowance(const Edges& adjusted_empty_rect) {
    return {adjusted_empty_rect.right - adjusted_empty_rect.left, -adjusted_empty_rect.top,
            adjusted_empty_rect.bottom};
}

// The side borders are added before rounding up, so widths of 1 and 1 at scale 2 give (2 + 1) / 2
// = 1, not 2. Zero or negative widths give 0.
FrameAllowance frame_allowance_from_extents(const Edges& device_widths, int scale) {
    const std::int32_t divisor = std::max(scale, 1);
    const auto logical = [divisor](std::int32_t device) {
        return device <= 0 ? 0 : (device + divisor - 1) / divisor;
    };
    return {logical(device_widths.left + device_widths.right), logical(device_widths.top),
            logical(device_widths.bottom)};
}

LogicalSize limited_inner_size(const window::WindowConfig& config) {
    auto limit = [](double value, std::optional<double> min, std::optional<double> max) {
        if (min) {
            value = std::max(value, *min);
        }
        // The maximum is applied last and so wins over a larger minimum: 700 with minimum 800 and
        // maximum 600 ends as 600.
        if (max) {
            value = std::min(value, *max);
        }
        return value;
    };
    return {limit(config.width, config.min_width, config.max_width),
            limit(config.height, config.min_height, config.max_height)};
}

std::optional<std::size_t> monitor_containing(std::span<const PlacementMonitor> monitors,
                                              window::LogicalPosition position) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const PlacementMonitor& monitor = monitors[i];
        // The same logical point lands elsewhere on each monitor: x = 1000 is pixel 1500 at scale
        // 1.5 but 1000 at scale 1.
        const PhysicalPosition point = to_physical_position(position, monitor.scale_factor);
        // Right and bottom are exclusive, so at equal scales a point on the edge two monitors
        // share matches only one of them.
        if (point.x >= monitor.bounds.position.x && point.x < right_of(monitor.bounds) &&
            point.y >= monitor.bounds.position.y && point.y < bottom_of(monitor.bounds)) {
            return i;
        }
    }
    return std::nullopt;
}

InitialPlacement initial_placement(const window::WindowConfig& config,
                                   const std::optional<PlacementMonitor>& monitor,
                                   FrameAllowance allowance) {
    InitialPlacement placement{limited_inner_size(config), std::nullopt};
    // A lone x or y is ignored; the position is set only when both are given.
    if (config.x && config.y) {
        placement.position = window::LogicalPosition{*config.x, *config.y};
    }
    // A position outside every monitor is taken as given: no centring, no overflow rule.
    if (!monitor) {
        return placement;
    }
    // Zeroing the by-value parameter lets all the sums below serve undecorated windows too.
    if (!config.decorations) {
        allowance = {};
    }

    const double scale = monitor->scale_factor;
    PhysicalSize inner = to_physical_size(placement.inner_size, scale);
    const PhysicalRect& work = monitor->work_area;

    if (config.prevent_overflow) {
        window::OverflowMargin margin;
        bool prevent = true;
        // The setting holds either a switch or a margin; giving a margin turns the rule on.
        if (const auto* flag = std::get_if<bool>(&*config.prevent_overflow)) {
            prevent = *flag;
        } else {
            margin = std::get<window::OverflowMargin>(*config.prevent_overflow);
        }
        if (prevent) {
            const std::int64_t room_width = remaining(work.size.width, margin.width);
            const std::int64_t room_height = remaining(work.size.height, margin.height);
            if (std::int64_t{inner.width} + allowance.width > room_width) {
                inner.width = static_cast<std::uint32_t>(
                    std::max<std::int64_t>(0, room_width - allowance.width));
                placement.inner_size.width = inner.width / scale;
            }
            // The bottom border is not counted here. With a work area 1040 high, no margin and an
            // allowance height of 31, an inner height of 1100 becomes 1040 - 31 = 1009.
            if (std::int64_t{inner.height} + allowance.height > room_height) {
                inner.height = static_cast<std::uint32_t>(
                    std::max<std::int64_t>(0, room_height - allowance.height));
                // The logical size is rewritten only when the window shrinks; otherwise it keeps
                // its value without a rounding trip through pixels.
                placement.inner_size.height = inner.height / scale;
            }
        }
    }

    if (config.center) {
        // A centred window larger than the work area would start off its monitor, caption and
        // all: it is made to fit, its whole frame inside.
        const std::int64_t fit_width = std::int64_t{work.size.width} - allowance.width;
        // Unlike the overflow rule, this counts the bottom border: with a border of 8, the 1009
        // above is cut to 1040 - 31 - 8 = 1001.
        const std::int64_t fit_height =
            std::int64_t{work.size.height} - allowance.height - allowance.bottom;
        if (std::int64_t{inner.width} > fit_width) {
            inner.width = static_cast<std::uint32_t>(std::max<std::int64_t>(0, fit_width));
            placement.inner_size.width = inner.width / scale;
        }
        if (std::int64_t{inner.height} > fit_height) {
            inner.height = static_cast<std::uint32_t>(std::max<std::int64_t>(0, fit_height));
            placement.inner_size.height = inner.height / scale;
        }
        // Integer division truncates toward zero.
        const std::int64_t x =
            work.position.x +
            (std::int64_t{work.size.width} - (std::int64_t{inner.width} + allowance.width)) / 2;
        // Centring leaves the bottom border out; where that would push it past the work area
        // (a window made to fit), the window moves up until its whole frame is inside.
        const std::int64_t centred_y =
            work.position.y +
            (std::int64_t{work.size.height} - (std::int64_t{inner.height} + allowance.height)) / 2;
        // For that height of 1001, centring gives (1040 - 1032) / 2 = 4, but the lowest start that
        // keeps the border inside is 1040 - 1040 = 0, so the window starts at 0.
        const std::int64_t lowest_y =
            bottom_of(work) - (std::int64_t{inner.height} + allowance.height + allowance.bottom);
        // The work area's top is applied last, so it wins even when the frame alone is taller than
        // the work area.
        const std::int64_t y =
            std::max<std::int64_t>(work.position.y, std::min(centred_y, lowest_y));
        // Centring replaces a position taken from the entry.
        placement.position =
            window::LogicalPosition{static_cast<double>(x) / scale, static_cast<double>(y) / scale};
    }
    return placement;
}

}  // namespace fendrel::window
