/*
 * Finds the frame's size by sending the window manager a client message and then polling a
 * property on the window until the answer appears. The question needs an X window id, so the
 * window is realized first but not mapped. The polling is bounded, and giving up yields zero
 * extents.
 */
#include "window/linux/frame_extents.hpp"

#include <gdk/gdkx.h>
//
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fendrel::window::gtk {

namespace {

// A window manager that answers does so at once; one that does not must not hold up start-up.
constexpr int kAttempts = 50;
// With 50 attempts the pauses add up to about 100 ms, besides the round trips to the server.
constexpr gulong kPauseMicroseconds = 2000;

bool read_extents(Display* display, ::Window window, Atom property, FrameExtents& extents) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL,
                                          &type, &format, &count, &remaining, &data);
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
    if (found) {
        // Xlib returns format 32 items as an array of long, even where long has 64 bits. The
        // property's order is left, right, top, bottom, as in FrameExtents.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                   static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

}  // namespace

bool window_manager_takes_positions(GtkWidget* widget) {
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget));
}

FrameExtents frame_extents_before_mapping(GtkWindow* window) {
    FrameExtents extents;
    GdkDisplay* gdk_display = gtk_widget_get_display(GTK_WIDGET(window));
    if (!GDK_IS_X11_DISPLAY(gdk_display) || !gtk_window_get_decorated(window)) {
        return extents;
    }
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk_window == nullptr) {
        return extents;
    }

    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    const ::Window xid = GDK_WINDOW_XID(gdk_window);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    // Window managers select these substructure masks on the root window, so the message reaches
    // them there.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // False leaves queued events in place for the toolkit to handle.
        XSync(display, False);
        if (read_extents(display, xid, property, extents)) {
            return extents;
        }
        g_usleep(kPauseMicroseconds);
    }
    return {};
}

}  // namespace fendrel::window::gtk
