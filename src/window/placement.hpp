#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "window/window_config.hpp"
#include "window/window_interface.hpp"

// Where a new window goes and how big it is, worked out before the native window exists. Pure
// arithmetic: the Windows layer measures monitors and frames, these functions decide.
namespace fendrel::window {

inline constexpr double kBaseDpi = 96.0;

struct LogicalSize {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// A monitor as placement sees it: physical rectangles and the monitor's own scale factor.
struct PlacementMonitor {
    PhysicalRect bounds;
    PhysicalRect work_area;
    double scale_factor = 1.0;
};

// What the frame adds to the client area when centring: the whole width of the side borders,
// and above the client area only (caption and top border; the bottom border is not counted).
// The bottom border is kept apart, for fitting the whole frame into a work area.
struct FrameAllowance {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const FrameAllowance&, const FrameAllowance&) = default;
};

// Edges of a rectangle in the system's left/top/right/bottom form.
struct Edges {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// DPI / 96; a DPI of 0 (a failed query) counts as 96.
double scale_factor_for_dpi(std::uint32_t dpi);

// Logical to physical pixels: multiplied, rounded half away from zero, negative results become
// 0 and results beyond the 32-bit range its maximum.
std::uint32_t to_physical_length(double logical, double scale_factor);
PhysicalSize to_physical_size(LogicalSize logical, double scale_factor);
// Positions may be negative; they are clamped to the signed 32-bit range.
std::int32_t to_physical_coordinate(double logical, double scale_factor);
PhysicalPosition to_physical_position(window::LogicalPosition logical, double scale_factor);

// The allowance from the frame rectangle the system gives for an empty client rectangle.
FrameAllowance frame_allowance(const Edges& adjusted_empty_rect);

// The allowance, in logical pixels, of a frame whose borders a window manager gives as widths in
// device pixels (an X11 frame's extents) while the toolkit draws at a whole-number scale; rounded
// up, so that the frame is never under-counted. A scale below 1 counts as 1.
FrameAllowance frame_allowance_from_extents(const Edges& device_widths, int scale);

// The entry's inner size in logical pixels, limited by its minimum and maximum.
LogicalSize limited_inner_size(const window::WindowConfig& config);

// The first monitor whose physical rectangle holds `position` taken at that monitor's scale.
std::optional<std::size_t> monitor_containing(std::span<const PlacementMonitor> monitors,
                                              window::LogicalPosition position);

struct InitialPlacement {
    // The inner size to create the window with, logical pixels.
    LogicalSize inner_size;
    // The window's logical top-left; absent when the system is to place the window.
    std::optional<window::LogicalPosition> position;
};

// Sizes and positions a new window from its entry. `monitor` is the monitor chosen for it (the
// primary one when the entry names no position, else the one holding the position, or none);
// `allowance` is the frame allowance of a decorated window (ignored for an undecorated one).
// A centred window whose frame would not fit the monitor's work area, even at its minimum size
// (a small screen at a high scale), is made just small enough to fit.
InitialPlacement initial_placement(const window::WindowConfig& config,
                                   const std::optional<PlacementMonitor>& monitor,
                                   FrameAllowance allowance);

}  // namespace fendrel::window
