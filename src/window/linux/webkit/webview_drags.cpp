/*
 * GTK's drag signals on the web view are turned into window events for the host, with drags from
 * within this program left to the engine. Motion and drop feed positions into the shared drag
 * state, and report() carries out the step that comes back: it asks for data, passes events on,
 * and finishes the drag once one of them is a drop. The requested data arrives in its own signal
 * and goes through the same path. A leave is settled only when the main loop is idle.
 */
#include "window/linux/webkit/webview_drags.hpp"

#include <variant>

#include "platform/linux/main_thread.hpp"

namespace fendrel::window::gtk {

namespace {

// A drag that starts in this program is the page's own; anything from another program is the
// shell's.
bool from_another_program(GdkDragContext* context) {
    // GTK knows the source widget only when the drag began in this same process, so null means it
    // came from outside.
    return gtk_drag_get_source_widget(context) == nullptr;
}

GdkAtom uri_list_target() {
    return gdk_atom_intern_static_string("text/uri-list");
}

bool offers_uri_list(GdkDragContext* context) {
    for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
         target = target->next) {
        // Atoms are interned, so equal names give the same pointer and no strings need comparing.
        // The list belongs to the context and is not freed here.
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) {
            return true;
        }
    }
    return false;
}

// GTK reports drag positions in logical units, while the host's events carry device pixels: at
// scale 2, a pointer at (10, 20) becomes (20, 40).
PhysicalPosition physical_position(GtkWidget* widget, gint x, gint y) {
    const int scale = gtk_widget_get_scale_factor(widget);
    return {x * scale, y * scale};
}

// The local files a URI list names.
std::vector<base::FilePath> dragged_files(GtkSelectionData* data) {
    std::vector<base::FilePath> paths;
    const platform::gtk::OwnedStrings uris(gtk_selection_data_get_uris(data));
    // The array is null when the selection holds no URIs, hence the first test; otherwise a null
    // entry ends it.
    for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
        // An address that names no local file (another scheme, another host) is left out.
        platform::gtk::OwnedError not_local;
        if (const platform::gtk::OwnedString file{
                g_filename_from_uri(*uri, nullptr, not_local.out())}) {
            paths.push_back({file.get()});
        }
    }
    return paths;
}

}  // namespace

std::shared_ptr<WebviewDrags> WebviewDrags::create(WebKitWebView* view,
                                                   std::weak_ptr<WebviewHost> host) {
    // make_shared needs a public constructor; the Private tag keeps other code from calling it, so
    // each object is born shared.
    return std::make_shared<WebviewDrags>(Private{}, view, std::move(host));
}

WebviewDrags::WebviewDrags(Private, WebKitWebView* view, std::weak_ptr<WebviewHost> host)
    : host_(std::move(host)) {
    using platform::gtk::connect_member;
    // Before the engine's own handlers: a drag from another program never reaches the page.
    signals_.push_back(connect_member<&WebviewDrags::on_motion>(view, "drag-motion", this));
    signals_.push_back(connect_member<&WebviewDrags::on_leave>(view, "drag-leave", this));
    signals_.push_back(connect_member<&WebviewDrags::on_drop>(view, "drag-drop", this));
    signals_.push_back(connect_member<&WebviewDrags::on_data>(view, "drag-data-received", this));
}

WebviewDrags::~WebviewDrags() = default;

void WebviewDrags::report(const FileDrag::Step& step, GtkWidget* widget, GdkDragContext* context,
                          guint time) {
    // The answer comes back through on_data, which feeds it to the drag state.
    if (step.request_data) {
        gtk_drag_get_data(widget, context, uri_list_target(), time);
    }
    const std::shared_ptr<WebviewHost> host = host_.lock();
    for (const WindowEvent& event : step.events) {
        if (host) {
            host->report(event);
        }
        // The drag is finished even when the host is gone. Clearing the flag first tells on_data
        // that this drop has been answered, so it is not finished a second time as failed.
        if (std::holds_alternative<DragDropped>(event)) {
            drop_awaits_data_ = false;
            gtk_drag_finish(context, TRUE, FALSE, time);
        }
    }
}

gboolean WebviewDrags::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time) {
    if (!from_another_program(context)) {
        // FALSE lets the emission go on to the engine, which handles the page's own drag; TRUE
        // below ends it here.
        return FALSE;
    }
    if (!offers_uri_list(context) || drag_.refused()) {
        // An action of zero shows the source that nothing can be dropped here. Returning TRUE
        // still keeps the drag from the page.
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    report(drag_.motion(physical_position(widget, x, y)), widget, context, time);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void WebviewDrags::on_leave(GtkWidget* widget, GdkDragContext* context, guint) {
    if (!from_another_program(context)) {
        return;
    }
    // This signal has no return value to stop it with, so the emission is stopped by name before
    // the engine's handler runs.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    drag_.leave();
    // The toolkit also leaves just before a drop: only once it has done its part is it known
    // whether the drag left or dropped.
    platform::gtk::run_when_idle(guarded(&WebviewDrags::settle));
}

void WebviewDrags::settle() {
    const FileDrag::Step step = drag_.settle();
    if (const std::shared_ptr<WebviewHost> host = host_.lock()) {
        // No drag context is at hand in this later callback, so the events go straight to the host
        // rather than through report().
        for (const WindowEvent& event : step.events) {
            host->report(event);
        }
    }
}

gboolean WebviewDrags::on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time) {
    if (!from_another_program(context)) {
        return FALSE;
    }
    if (!offers_uri_list(context) || drag_.refused()) {
        if (drag_.refused()) {
            drag_.drop(physical_position(widget, x, y));  // ends the refused drag
        }
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    // Set before report(), which clears it again if the step already holds the drop; set
    // afterwards, it would mark a finished drag as still waiting.
    drop_awaits_data_ = true;
    report(drag_.drop(physical_position(widget, x, y)), widget, context, time);
    return TRUE;
}

void WebviewDrags::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint time) {
    if (!from_another_program(context)) {
        return;
    }
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    // Data may have been asked for during motion as well as at the drop. With no drop pending the
    // flag is false and the drag is left open; with one pending, report() finishes it as a success
    // or the lines below as a failure.
    report(drag_.data(dragged_files(data)), widget, context, time);
    // A drop whose data named no file ends without one.
    if (drop_awaits_data_) {
        drop_awaits_data_ = false;
        gtk_drag_finish(context, FALSE, FALSE, time);
    }
}

}  // namespace fendrel::window::gtk
