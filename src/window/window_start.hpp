#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "window/placement.hpp"
#include "window/window_config.hpp"
#include "window/window_interface.hpp"

// How a new native window is created: on which monitor's scale, at which restored rectangle, and
// whether it then goes maximised or fullscreen. The platform measures the monitors and the frame;
// this decides.
namespace fendrel::window {

// The monitors as the system describes them when a window is made.
struct MonitorLayout {
    // Every monitor that could be described, in the system's order.
    std::vector<PlacementMonitor> monitors;
    // The primary monitor; absent when the system cannot describe it.
    std::optional<PlacementMonitor> primary;
};

// What a window becomes once it exists; fullscreen wins over maximised.
enum class StartState : std::uint8_t { normal, maximized, fullscreen };

// The restored rectangle in physical pixels, at the scale of the monitor holding the window's
// top-left, else the primary monitor's, else 1.
struct WindowStart {
    // Absent when the system is to place the window (no position, or one on no monitor).
    std::optional<PhysicalPosition> position;
    PhysicalSize inner_size;
    StartState state = StartState::normal;
    friend bool operator==(const WindowStart&, const WindowStart&) = default;
};

// Chooses the monitor a new window is placed on (the primary one, or the one holding the entry's
// position, or none for a position on no monitor), places it there with initial_placement and
// gives the result in physical pixels of the monitor it lands on. `allowance` is the frame
// allowance of a decorated window.
WindowStart window_start(const WindowConfig& config, const MonitorLayout& layout,
                         FrameAllowance allowance);

}  // namespace fendrel::window
