#pragma once

#include <cstdint>

#include "window/placement.hpp"

// Monitors and frames as the placement tests describe them.
namespace fendrel::window::fixtures {

// A monitor at a physical rectangle and scale, its work area less a taskbar along the bottom.
inline PlacementMonitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h,
                                double scale, std::uint32_t taskbar = 0) {
    PlacementMonitor m;
    m.bounds = {{x, y}, {w, h}};
    m.work_area = {{x, y}, {w, h - taskbar}};
    m.scale_factor = scale;
    return m;
}

// The frame of a decorated window at 96 DPI on a typical system: 8-pixel borders, 31 pixels
// above the client area.
inline constexpr FrameAllowance kFrame{16, 31, 8};

}  // namespace fendrel::window::fixtures
