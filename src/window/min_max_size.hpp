#pragma once

#include <cstdint>
#include <optional>

#include "window/placement.hpp"

// The tracking limits a window reports when the system asks how small or large the user may drag
// it: the entry's inner limits, scaled to the window's DPI and grown by its frame.
namespace fendrel::window {

// Inner size limits of a window, logical pixels; an absent axis has no limit of its own.
struct SizeLimits {
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

SizeLimits size_limits_of(const window::WindowConfig& config);

// The system's own tracking size for one kind of limit (minimum or maximum), physical pixels.
struct TrackSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TrackSize&, const TrackSize&) = default;
};

// How far the frame reaches out of the client rectangle on each side, at the window's DPI
// (the negated left and top and the right and bottom of the frame rectangle the system gives for
// an empty client rectangle).
struct FrameInsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};

FrameInsets frame_insets(const Edges& adjusted_empty_rect);

// The outer size for an inner size, clamped to the signed 32-bit range the system uses.
TrackSize outer_size_for(PhysicalSize inner, const FrameInsets& insets);

// The smallest outer size, when the window has a minimum on either axis; an axis without one
// stands in with the system's value. Absent when there is no minimum at all.
std::optional<TrackSize> min_track_size(const SizeLimits& limits, double scale_factor,
                                        TrackSize system_min, const FrameInsets& insets);

// A smallest outer size no larger than the work area of the window's monitor: where the minimum
// does not fit (a small screen at a high scale), the maximised window must not be forced past
// the monitor.
TrackSize fit_to_work_area(TrackSize size, PhysicalSize work_area);

// The same for the largest outer size.
std::optional<TrackSize> max_track_size(const SizeLimits& limits, double scale_factor,
                                        TrackSize system_max, const FrameInsets& insets);

}  // namespace fendrel::window
