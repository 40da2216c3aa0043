/*
 * Converts a window's inner size limits in logical pixels into outer tracking sizes in physical
 * pixels. Both kinds of limit share one path: scale to the window's DPI, then add the frame. Sums
 * are made in 64 bits and clamped on the way back.
 */
#include "window/min_max_size.hpp"

#include <algorithm>
#include <limits>

namespace fendrel::window {

namespace {

std::int32_t clamp_to_int(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// With both limits given, 400 x 300 at scale 1.5 becomes 600 x 450; insets of 8 left, 31 top, 8
// right and 8 bottom then make it 616 x 489.
std::optional<TrackSize> track_size(std::optional<double> width, std::optional<double> height,
                                    double scale_factor, TrackSize system,
                                    const FrameInsets& insets) {
    if (!width && !height) {
        return std::nullopt;
    }
    const LogicalSize inner{width.value_or(system.width), height.value_or(system.height)};
    return outer_size_for(to_physical_size(inner, scale_factor), insets);
}

}  // namespace

SizeLimits size_limits_of(const window::WindowConfig& config) {
    return {config.min_width, config.min_height, config.max_width, config.max_height};
}

// The frame lies left of and above an empty client rectangle, so those two edges are negative and
// change sign: left -8, top -31 give insets 8 and 31.
FrameInsets frame_insets(const Edges& adjusted_empty_rect) {
    return {-adjusted_empty_rect.left, -adjusted_empty_rect.top, adjusted_empty_rect.right,
            adjusted_empty_rect.bottom};
}

// Widening comes first because an unsigned size and signed insets would otherwise mix in 32 bits
// and wrap.
TrackSize outer_size_for(PhysicalSize inner, const FrameInsets& insets) {
    return {clamp_to_int(std::int64_t{inner.width} + insets.left + insets.right),
            clamp_to_int(std::int64_t{inner.height} + insets.top + insets.bottom)};
}

std::optional<TrackSize> min_track_size(const SizeLimits& limits, double scale_factor,
                                        TrackSize system_min, const FrameInsets& insets) {
    return track_size(limits.min_width, limits.min_height, scale_factor, system_min, insets);
}

// Compared in 64 bits, as one side is signed and the other unsigned. The result never exceeds
// `size`, so the narrowing cast loses nothing.
TrackSize fit_to_work_area(TrackSize size, PhysicalSize work_area) {
    return {static_cast<std::int32_t>(std::min<std::int64_t>(size.width, work_area.width)),
            static_cast<std::int32_t>(std::min<std::int64_t>(size.height, work_area.height))};
}

std::optional<TrackSize> max_track_size(const SizeLimits& limits, double scale_factor,
                                        TrackSize system_max, const FrameInsets& insets) {
    return track_size(limits.max_width, limits.max_height, scale_factor, system_max, insets);
}

}  // namespace fendrel::window
