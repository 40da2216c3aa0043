/*
 * Wraps one GTK top-level window: toolkit signals come in through the on_ handlers, are compared
 * with the last known values where repeats are likely, and leave as window events through report.
 * Getters mostly ask the toolkit live and scale logical pixels to physical ones, while fullscreen
 * and minimized come from the state kept by on_state. A window is built by create, then given its
 * web view, then shown. Closing runs from on_delete through destroy to on_destroy, after which
 * destroyed() holds and the object may outlive its native window.
 */
#include "window/linux/native_window.hpp"

#include "window/linux/first_placement.hpp"
#include "window/linux/monitors.hpp"

namespace fendrel::window::gtk {

base::Result<std::shared_ptr<NativeWindow>> NativeWindow::create(const WindowConfig& config,
                                                                 WindowServices services) {
    if (gdk_display_get_default() == nullptr) {
        return std::unexpected(base::Error("no display to open the window on"));
    }
    auto window = std::make_shared<NativeWindow>(Private{}, config, std::move(services));
    // Connected here and not in the constructor, because handlers call shared_from_this, which
    // needs the shared_ptr to exist already.
    window->connect_signals();
    // Asked for after the constructor has set the normal size, so that size remains the one to
    // restore to.
    if (config.maximized) {
        gtk_window_maximize(window->window_);
    }
    return window;
}

void NativeWindow::show_as_configured() {
    if (config_.visible && !destroyed()) {
        gtk_widget_show(GTK_WIDGET(window_));
    }
}

NativeWindow::NativeWindow(Private, const WindowConfig& config, WindowServices services)
    : label_(config.label),
      config_(config),
      events_(services.events),
      window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      theme_(services.theme),
      resizable_(config.resizable) {
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_resizable(window_, config.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(window_, config.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(window_, config.closable ? TRUE : FALSE);
    if (!services.icons.empty()) {
        GList* list = nullptr;
        for (const auto& icon : services.icons) {
            // The list borrows the pixbufs; the toolkit takes its own references, so g_list_free
            // below releases just the list nodes.
            list = g_list_append(list, icon.get());
        }
        gtk_window_set_icon_list(window_, list);
        g_list_free(list);
    }
    if (services.application != nullptr) {
        gtk_window_set_application(window_, services.application);
    }
    // Must follow gtk_window_set_decorated: the frame is measured here, and an undecorated window
    // is taken to have none.
    place_new_window(window_, config);
}

NativeWindow::~NativeWindow() {
    if (!destroyed()) {
        // Disconnecting first keeps on_destroy from running: shared_from_this would throw this
        // late, with no shared owner left. No Destroyed event is reported on this path.
        signals_.clear();
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void NativeWindow::connect_signals() {
    using platform::gtk::connect_member;
    signals_.push_back(connect_member<&NativeWindow::on_delete>(window_, "delete-event", this));
    signals_.push_back(connect_member<&NativeWindow::on_destroy>(window_, "destroy", this));
    signals_.push_back(
        connect_member<&NativeWindow::on_configure>(window_, "configure-event", this));
    signals_.push_back(connect_member<&NativeWindow::on_focus_in>(window_, "focus-in-event", this));
    signals_.push_back(
        connect_member<&NativeWindow::on_focus_out>(window_, "focus-out-event", this));
    signals_.push_back(
        connect_member<&NativeWindow::on_state>(window_, "window-state-event", this));
    signals_.push_back(
        connect_member<&NativeWindow::on_scale>(window_, "notify::scale-factor", this));
    // The baseline for on_scale, so that a notification without a real change is not reported.
    last_scale_ = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

base::Result<void> NativeWindow::create_webview(WebviewFactory& factory) {
    // The web view gets a weak pointer to its host, since the window owns the web view and a
    // strong one would form a cycle that keeps both alive.
    auto created = factory.create(
        WebviewRequest{.config = config_, .host = std::weak_ptr<WebviewHost>(shared_from_this())});
    if (!created) {
        return std::unexpected(created.error());
    }
    webview_ = std::move(*created);
    return {};
}

void NativeWindow::apply_theme(Theme theme) {
    if (theme == theme_) {
        return;
    }
    // Stored before the report, so that a listener calling theme() already sees the new value.
    theme_ = theme;
    report(ThemeChanged{theme});
    if (webview_) {
        webview_->on_theme_changed(theme);
    }
}

void NativeWindow::present() {
    if (!destroyed()) {
        gtk_window_present(window_);
    }
}

// The toolkit emits "destroy" during this call, so on_destroy has run and Destroyed has been
// reported by the time it returns. A second call does nothing.
void NativeWindow::destroy() {
    if (!destroyed()) {
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

std::string NativeWindow::title() const {
    const char* text = gtk_window_get_title(window_);
    return text != nullptr ? text : "";
}

double NativeWindow::scale_factor() const {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

PhysicalPosition NativeWindow::inner_position() const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // Without a GDK window, before realization, there is no place to tell and the result is the
    // default position.
    if (gdk == nullptr) {
        return {};
    }
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {x * scale, y * scale};
}

PhysicalPosition NativeWindow::outer_position() const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) {
        return {};
    }
    GdkRectangle frame{};
    // These extents include the window manager's frame, unlike the origin used by inner_position,
    // and are in logical pixels too.
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {frame.x * scale, frame.y * scale};
}

PhysicalSize NativeWindow::inner_size() const {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before realization the default size stands in. An unset dimension comes back as -1, which
    // physical_length turns into 0.
    if (gdk == nullptr) {
        int width = 0;
        int height = 0;
        gtk_window_get_default_size(window_, &width, &height);
        return {physical_length(width, scale), physical_length(height, scale)};
    }
    return {physical_length(gdk_window_get_width(gdk), scale),
            physical_length(gdk_window_get_height(gdk), scale)};
}

PhysicalSize NativeWindow::outer_size() const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) {
        return inner_size();
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {physical_length(frame.width, scale), physical_length(frame.height, scale)};
}

// Follows the last window-state-event, so it turns true once the change has happened, not when
// set_fullscreen asks for it.
bool NativeWindow::is_fullscreen() const {
    return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool NativeWindow::is_minimized() const {
    return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool NativeWindow::is_maximized() const {
    return gtk_window_is_maximized(window_) != FALSE;
}

bool NativeWindow::is_focused() const {
    return gtk_window_is_active(window_) != FALSE;
}

bool NativeWindow::is_decorated() const {
    return gtk_window_get_decorated(window_) != FALSE;
}

bool NativeWindow::is_resizable() const {
    return gtk_window_get_resizable(window_) != FALSE;
}

bool NativeWindow::is_visible() const {
    return !destroyed() && gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

bool NativeWindow::is_enabled() const {
    return gtk_widget_get_sensitive(GTK_WIDGET(window_)) != FALSE;
}

std::optional<Monitor> NativeWindow::current_monitor() const {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // A window not yet realized is on no monitor, so the primary or first one is given instead.
    GdkMonitor* monitor = gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk)
                                         : primary_or_first(display);
    if (monitor == nullptr) {
        return std::nullopt;
    }
    return monitor_record(monitor);
}

std::optional<Monitor> NativeWindow::primary_monitor() const {
    GdkMonitor* monitor = primary_or_first(gtk_widget_get_display(GTK_WIDGET(window_)));
    if (monitor == nullptr) {
        return std::nullopt;
    }
    return monitor_record(monitor);
}

std::optional<Monitor> NativeWindow::monitor_from_point(double x, double y) const {
    return monitor_at_point(gtk_widget_get_display(GTK_WIDGET(window_)), x, y);
}

std::vector<Monitor> NativeWindow::available_monitors() const {
    return all_monitors(gtk_widget_get_display(GTK_WIDGET(window_)));
}

PhysicalPosition NativeWindow::cursor_position() const {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) {
        return {};
    }
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The pointer's position is scaled by this window's factor: logical (100, 50) at scale 2
    // becomes (200, 100).
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {x * scale, y * scale};
}

void NativeWindow::toggle_maximize() {
    if (is_maximized()) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
}

void NativeWindow::set_fullscreen(bool fullscreen) {
    if (fullscreen) {
        gtk_window_fullscreen(window_);
    } else {
        gtk_window_unfullscreen(window_);
    }
}

// Drops the sink's answer; on_delete calls the sink directly because it needs that answer.
void NativeWindow::report(const WindowEvent& event) {
    if (events_ != nullptr) {
        events_->on_window_event(label_, event);
    }
}

gboolean NativeWindow::on_delete(GtkWidget*, GdkEvent*) {
    // The application may let go of the window while it hears of the request.
    const std::shared_ptr<NativeWindow> keep = shared_from_this();
    // A false answer keeps the window open, and without a sink the close goes ahead. If the sink
    // has already destroyed the window, destroy() below finds it closed and does nothing.
    const bool go_ahead = events_ == nullptr || events_->on_window_event(label_, CloseRequested{});
    if (go_ahead) {
        destroy();
    }
    return TRUE;  // the toolkit never destroys the window by itself
}

void NativeWindow::on_destroy(GtkWidget*) {
    // The application drops its last reference while handling the report.
    const std::shared_ptr<NativeWindow> keep = shared_from_this();
    // Closed before the report, so that a listener calling present or destroy on this window has
    // no effect. Clearing the signals also keeps a repeated "destroy" emission from reporting
    // twice.
    close_callbacks();
    signals_.clear();
    report(Destroyed{});
}

// Arrives for moves and resizes alike, so each part is compared with its last value: a pure move
// reports Moved alone. The event carries the client area's logical size, so 800 by 600 at scale 2
// is reported as 1600 by 1200.
gboolean NativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    const PhysicalSize size{physical_length(event->width, scale),
                            physical_length(event->height, scale)};
    if (size != last_size_) {
        last_size_ = size;
        report(Resized{size});
    }
    const PhysicalPosition position = outer_position();
    if (position != last_position_) {
        last_position_ = position;
        report(Moved{position});
    }
    // FALSE lets the toolkit's own configure handling run; TRUE would stop it.
    return FALSE;
}

gboolean NativeWindow::on_focus_in(GtkWidget*, GdkEvent*) {
    report(Focused{});
    // The toolkit's default focus handler must still run, as it maintains the active flag that
    // is_focused reads.
    return FALSE;
}

gboolean NativeWindow::on_focus_out(GtkWidget*, GdkEvent*) {
    report(Unfocused{});
    return FALSE;
}

gboolean NativeWindow::on_state(GtkWidget*, GdkEventWindowState* event) {
    // The event carries the complete new state, so it replaces the old bits instead of being
    // merged with them.
    state_ = event->new_window_state;
    return FALSE;
}

void NativeWindow::on_scale(GObject*, GParamSpec*) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    if (scale == last_scale_) {
        return;
    }
    last_scale_ = scale;
    // The size goes along because it changes with the scale even when the logical size stays: 800
    // by 600 becomes 1600 by 1200 when the scale goes from 1 to 2.
    report(ScaleFactorChanged{static_cast<double>(scale), inner_size()});
}

}  // namespace fendrel::window::gtk
