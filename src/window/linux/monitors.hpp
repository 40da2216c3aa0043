#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "window/window_interface.hpp"

// The display's monitors as pages see them: in physical pixels, the toolkit's logical ones times
// the monitor's scale.
namespace fendrel::window::gtk {

// A length of `logical` pixels at `scale`; none for a length that is not positive.
std::uint32_t physical_length(int logical, int scale);
PhysicalRect physical_rect(const GdkRectangle& logical, int scale);

// The primary monitor, else the first one; null on a display without any.
GdkMonitor* primary_or_first(GdkDisplay* display);

// A monitor as pages see it, physical pixels.
Monitor monitor_record(GdkMonitor* monitor);

// The monitor whose bounds hold the point, if any.
std::optional<Monitor> monitor_at_point(GdkDisplay* display, double x, double y);

// Every monitor of the display, in the display's order.
std::vector<Monitor> all_monitors(GdkDisplay* display);

}  // namespace fendrel::window::gtk
