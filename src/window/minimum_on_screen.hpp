#pragma once

#include "window/min_max_size.hpp"
#include "window/placement.hpp"

// A window's minimum inner size on a screen smaller than that minimum: it never asks for more
// than the monitor's work area can hold, so that the whole window stays reachable.
namespace fendrel::window {

// The entry's minimum inner size, each axis at most `available` (the work area less the frame,
// logical pixels). An axis without a minimum stays 0.
LogicalSize minimum_within(const SizeLimits& limits, LogicalSize available);

// The inner size to restore to, at most `available` on each axis.
LogicalSize restored_size_within(LogicalSize restored, LogicalSize available);

}  // namespace fendrel::window
