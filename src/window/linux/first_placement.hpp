#pragma once

#include <gtk/gtk.h>

#include "window/window_config.hpp"

// Where a new window first shows, set before it is mapped: its entry's size, kept with its frame
// within the primary monitor's work area, its minimum size, and its place where the window
// manager follows a program's positions (on Wayland the compositor places every window).
namespace fendrel::window::gtk {

void place_new_window(GtkWindow* window, const WindowConfig& config);

}  // namespace fendrel::window::gtk
