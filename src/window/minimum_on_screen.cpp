/*
 * Caps a window's minimum and restored inner sizes at the space available, axis by axis.
 */
#include "window/minimum_on_screen.hpp"

#include <algorithm>

namespace fendrel::window {

namespace {

// The floor of 0 is applied last, so a frame larger than the work area (available -20) gives 0,
// not a negative size.
double at_most(double wanted, double available) {
    return std::max(0.0, std::min(wanted, available));
}

}  // namespace

LogicalSize minimum_within(const SizeLimits& limits, LogicalSize available) {
    return {at_most(limits.min_width.value_or(0.0), available.width),
            at_most(limits.min_height.value_or(0.0), available.height)};
}

LogicalSize restored_size_within(LogicalSize restored, LogicalSize available) {
    return {at_most(restored.width, available.width), at_most(restored.height, available.height)};
}

}  // namespace fendrel::window
