#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "window/min_max_size.hpp"
#include "window/placement.hpp"

// What a window does when the system moves it to another DPI: its new scale factor, the inner
// size that keeps its logical size, and, on systems before Windows 11, the rectangle it moves to.
namespace fendrel::window {

struct DpiChangeInput {
    double old_scale_factor = 1.0;
    std::uint32_t new_dpi = 96;
    PhysicalSize client_size;  // current client size, physical
    bool maximized = false;
    bool fullscreen = false;
    // Whether the system shows window contents while dragging; absent when the query failed.
    std::optional<bool> drag_full_windows;
};

struct DpiChange {
    double scale_factor = 1.0;
    PhysicalSize inner_size;
};

// Absent when the scale factor has not really changed (closer than the double's epsilon).
std::optional<DpiChange> plan_dpi_change(const DpiChangeInput& input);

// Where the window goes on a system that does not size it itself.
struct DpiRectInput {
    Edges suggested;             // the rectangle the system suggests
    TrackSize new_outer_size;    // outer size for the new inner size at the new DPI
    Edges window;                // the window's rectangle before the change
    bool user_dragging = false;  // the user is moving the window
    std::int32_t cursor_x = 0;   // cursor position while dragging, screen coordinates
};

// The suggested top-left with the new outer size; while the user drags the window, shifted
// horizontally so that the cursor keeps its relative place across the window's width.
Edges dpi_changed_rect(const DpiRectInput& input);

// Steps `rect` toward `window_monitor` until `monitor_of(rect)` names it, for at most as many
// single-pixel steps as the monitors' edges are apart. `monitor_of` answers which monitor holds
// the larger part of a rectangle, by its edges.
Edges step_onto_monitor(Edges rect, const Edges& window_monitor,
                        const std::function<Edges(const Edges&)>& monitor_of);

}  // namespace fendrel::window
