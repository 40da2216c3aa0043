/*
 * Pure arithmetic for a DPI move: nothing here calls the system, and results are returned for the
 * caller to apply. One function derives the new scale and client size, one turns an outer size and
 * a suggested rectangle into a target rectangle, and one nudges a rectangle until a monitor lookup
 * agrees. They share no state, so they can be called in isolation.
 */
#include "window/dpi_change.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fendrel::window {

std::optional<DpiChange> plan_dpi_change(const DpiChangeInput& input) {
    const double scale = scale_factor_for_dpi(input.new_dpi);
    if (std::abs(scale - input.old_scale_factor) < std::numeric_limits<double>::epsilon()) {
        return std::nullopt;
    }
    DpiChange change{scale, input.client_size};
    // A restored window keeps its logical size; a maximised or fullscreen one keeps what the
    // system gives it, and so does any window when contents are not shown while dragging.
    const bool keep_logical =
        !input.maximized && !input.fullscreen && input.drag_full_windows.value_or(false);
    if (keep_logical) {
        // Dividing by the old factor gives the size to keep: 1200 physical at 1.5 is 800 logical,
        // which comes to 1600 at 2.0.
        const LogicalSize logical{input.client_size.width / input.old_scale_factor,
                                  input.client_size.height / input.old_scale_factor};
        change.inner_size = to_physical_size(logical, scale);
    }
    return change;
}

Edges dpi_changed_rect(const DpiRectInput& input) {
    std::int64_t left = input.suggested.left;
    const std::int64_t top = input.suggested.top;
    // Widened to 64 bits before subtracting, so edges far apart cannot overflow.
    const std::int64_t old_width = std::int64_t{input.window.right} - input.window.left;
    if (input.user_dragging && old_width > 0) {
        // With the window at 100, 800 wide, and the cursor at 300, the ratio is 0.25; a new width
        // of 1200 puts the left edge at 300 - 300 = 0.
        const double ratio = static_cast<double>(std::int64_t{input.cursor_x} - input.window.left) /
                             static_cast<double>(old_width);
        left = input.cursor_x - std::llround(ratio * input.new_outer_size.width);
    }
    auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return {clamp(left), clamp(top), clamp(left + input.new_outer_size.width),
            clamp(top + input.new_outer_size.height)};
}

Edges step_onto_monitor(Edges rect, const Edges& window_monitor,
                        const std::function<Edges(const Edges&)>& monitor_of) {
    const Edges start_monitor = monitor_of(rect);
    if (start_monitor == window_monitor) {
        return rect;
    }
    auto direction = [](std::int32_t from, std::int32_t to) { return (to > from) - (to < from); };
    const int dx = direction(start_monitor.left, window_monitor.left);
    const int dy = direction(start_monitor.top, window_monitor.top);
    // The longer of the two edge distances bounds the loop: lefts of 0 and 1920 with equal tops
    // allow 1920 steps.
    const std::int64_t steps =
        std::max(std::llabs(std::int64_t{window_monitor.left} - start_monitor.left),
                 std::llabs(std::int64_t{window_monitor.top} - start_monitor.top));
    for (std::int64_t i = 0; i < steps; ++i) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
        if (monitor_of(rect) == window_monitor) {
            break;
        }
    }
    return rect;
}

}  // namespace fendrel::window
