#pragma once

#include <gtk/gtk.h>

// How far the window manager's frame reaches around a window, logical pixels.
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

}  // namespace fendrel::window::gtk
