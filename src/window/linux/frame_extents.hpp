#pragma once

#include <gtk/gtk.h>

// How far the window manager's frame reaches around a window, in the X server's pixels.
namespace fendrel::window::gtk {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Asks the window manager, before the window is shown, what frame it will give it
// (_NET_REQUEST_FRAME_EXTENTS) and waits briefly for the answer. All zero where the display is
// not X11 or the window manager does not answer.
FrameExtents frame_extents_before_mapping(GtkWindow* window);

// Whether a window's own position request is followed: on X11, yes; a Wayland compositor places
// every window itself and has no frame the program could ask about.
bool window_manager_takes_positions(GtkWidget* widget);

}  // namespace fendrel::window::gtk
