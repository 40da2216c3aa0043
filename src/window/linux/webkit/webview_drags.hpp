#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "base/callback_owner.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/file_drag.hpp"
#include "window/webview_factory.hpp"

// Files dragged onto a web view from other programs: the shell's, reported as its window's drag
// events and never handed to the page. A drag that starts in the page (text or an image moved
// inside it) stays the page's own.
namespace fendrel::window::gtk {

class WebviewDrags final : public base::CallbackOwner<WebviewDrags> {
    struct Private {};

  public:
    // Watches the drags over `view`, reported to `host` while it lives.
    static std::shared_ptr<WebviewDrags> create(WebKitWebView* view,
                                                std::weak_ptr<WebviewHost> host);

    WebviewDrags(Private, WebKitWebView* view, std::weak_ptr<WebviewHost> host);
    WebviewDrags(const WebviewDrags&) = delete;
    WebviewDrags& operator=(const WebviewDrags&) = delete;
    ~WebviewDrags();

  private:
    gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time);
    void on_leave(GtkWidget* widget, GdkDragContext* context, guint time);
    gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time);
    void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                 guint info, guint time);

    // Reports a step of a file drag as the window's events.
    void report(const FileDrag::Step& step, GtkWidget* widget, GdkDragContext* context, guint time);
    // What a leave comes to once the toolkit has done its part.
    void settle();

    std::weak_ptr<WebviewHost> host_;
    FileDrag drag_;
    // A drop waits for its data.
    bool drop_awaits_data_ = false;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
