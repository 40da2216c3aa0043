#include "window/window_start.hpp"

namespace fendrel::window {

namespace {

std::optional<PlacementMonitor> monitor_at(const MonitorLayout& layout, LogicalPosition position) {
    if (const auto index = monitor_containing(layout.monitors, position)) {
        return layout.monitors[*index];
    }
    return std::nullopt;
}

StartState start_state(const WindowConfig& config) {
    if (config.fullscreen) {
        return StartState::fullscreen;
    }
    return config.maximized ? StartState::maximized : StartState::normal;
}

}  // namespace

WindowStart window_start(const WindowConfig& config, const MonitorLayout& layout,
                         FrameAllowance allowance) {
    // Placed on the primary monitor, or the one holding the entry's position.
    const std::optional<PlacementMonitor> chosen =
        config.x && config.y ? monitor_at(layout, {*config.x, *config.y}) : layout.primary;
    const InitialPlacement placement = initial_placement(config, chosen, allowance);

    // Measured on the monitor the window's top-left lands on (centring may have moved it).
    WindowStart start;
    double scale = layout.primary ? layout.primary->scale_factor : 1.0;
    if (placement.position) {
        if (const auto landed = monitor_at(layout, *placement.position)) {
            scale = landed->scale_factor;
            start.position = to_physical_position(*placement.position, scale);
        }
    }
    start.inner_size = to_physical_size(placement.inner_size, scale);
    start.state = start_state(config);
    return start;
}

}  // namespace fendrel::window
