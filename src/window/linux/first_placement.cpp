#include "window/linux/first_placement.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "window/linux/frame_extents.hpp"
#include "window/linux/monitors.hpp"
#include "window/min_max_size.hpp"
#include "window/minimum_on_screen.hpp"
#include "window/placement.hpp"

namespace fendrel::window::gtk {

void place_new_window(GtkWindow* window, const WindowConfig& config) {
    GdkMonitor* monitor = primary_or_first(gdk_display_get_default());
    const SizeLimits limits = size_limits_of(config);
    LogicalSize minimum{limits.min_width.value_or(0.0), limits.min_height.value_or(0.0)};
    // The toolkit works in logical pixels: placement sees the monitor at scale 1 in them.
    std::optional<PlacementMonitor> placement_monitor;
    FrameAllowance allowance;
    if (monitor != nullptr) {
        GdkRectangle geometry{};
        GdkRectangle work{};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work);
        placement_monitor =
            PlacementMonitor{physical_rect(geometry, 1), physical_rect(work, 1), 1.0};
        // The frame is known before sizing, so that the framed window fits the work area.
        if (config.decorations) {
            const FrameExtents frame = frame_extents_before_mapping(window);
            allowance =
                frame_allowance_from_extents({frame.left, frame.top, frame.right, frame.bottom},
                                             gtk_widget_get_scale_factor(GTK_WIDGET(window)));
        }
    }
    const InitialPlacement placement = initial_placement(config, placement_monitor, allowance);
    LogicalSize size = placement.inner_size;
    if (placement_monitor) {
        const PhysicalSize& work = placement_monitor->work_area.size;
        const LogicalSize available{
            std::max(0.0, static_cast<double>(work.width) - allowance.width),
            std::max(0.0, static_cast<double>(work.height) - allowance.height - allowance.bottom)};
        size = restored_size_within(size, available);
        minimum = minimum_within(limits, available);
    }
    gtk_window_set_default_size(window, static_cast<int>(std::lround(size.width)),
                                static_cast<int>(std::lround(size.height)));
    if (minimum.width > 0 || minimum.height > 0) {
        GdkGeometry geometry{};
        geometry.min_width = static_cast<int>(std::lround(minimum.width));
        geometry.min_height = static_cast<int>(std::lround(minimum.height));
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    // The frame's top-left, so that the framed window (less its bottom border) is centred; the
    // window manager keeps it as the restored place of the maximised window. Elsewhere the
    // compositor chooses the place.
    if (placement.position && window_manager_takes_positions(GTK_WIDGET(window))) {
        gtk_window_move(window, static_cast<int>(std::lround(placement.position->x)),
                        static_cast<int>(std::lround(placement.position->y)));
    }
}

}  // namespace fendrel::window::gtk
