/*
 * Turns the toolkit's monitors, measured in logical pixels, into records in physical pixels. Both
 * list functions and the point search go through monitor_record, which scales each monitor by its
 * own factor, so their results are directly comparable.
 */
#include "window/linux/monitors.hpp"

namespace fendrel::window::gtk {

// The check comes before the casts because a negative length would wrap to a huge unsigned value:
// 800 at scale 2 gives 1600, while -1 gives 0.
std::uint32_t physical_length(int logical, int scale) {
    return logical <= 0 ? 0U
                        : static_cast<std::uint32_t>(logical) * static_cast<std::uint32_t>(scale);
}

PhysicalRect physical_rect(const GdkRectangle& logical, int scale) {
    return {{logical.x * scale, logical.y * scale},
            {physical_length(logical.width, scale), physical_length(logical.height, scale)}};
}

GdkMonitor* primary_or_first(GdkDisplay* display) {
    if (display == nullptr) {
        return nullptr;
    }
    // A display may have no primary monitor configured, hence the fallback to index 0. The pointer
    // is borrowed from the display, so callers must not unref it.
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) {
        return primary;
    }
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

Monitor monitor_record(GdkMonitor* monitor) {
    Monitor record;
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    record.bounds = physical_rect(geometry, scale);
    record.work_area = physical_rect(work, scale);
    record.scale_factor = scale;
    if (const char* model = gdk_monitor_get_model(monitor)) {
        record.name = model;
    }
    return record;
}

std::optional<Monitor> monitor_at_point(GdkDisplay* display, double x, double y) {
    const int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const Monitor record = monitor_record(monitor);
        const auto& bounds = record.bounds;
        // The point is in physical pixels. The right and bottom edges are exclusive: with bounds
        // from 0 and a width of 1920, x = 1919.5 is inside and x = 1920 is not.
        if (x >= bounds.position.x && y >= bounds.position.y &&
            x < bounds.position.x + static_cast<double>(bounds.size.width) &&
            y < bounds.position.y + static_cast<double>(bounds.size.height)) {
            return record;
        }
    }
    return std::nullopt;
}

std::vector<Monitor> all_monitors(GdkDisplay* display) {
    std::vector<Monitor> list;
    const int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        list.push_back(monitor_record(gdk_display_get_monitor(display, i)));
    }
    return list;
}

}  // namespace fendrel::window::gtk
