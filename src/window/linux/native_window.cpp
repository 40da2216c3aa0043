#include "window/linux/native_window.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "window/linux/frame_extents.hpp"
#include "window/min_max_size.hpp"
#include "window/minimum_on_screen.hpp"
#include "window/placement.hpp"

namespace fendrel::window::gtk {

namespace {

std::uint32_t physical_length(int logical, int scale) {
    return logical <= 0 ? 0U
                        : static_cast<std::uint32_t>(logical) * static_cast<std::uint32_t>(scale);
}

GdkMonitor* primary_or_first(GdkDisplay* display) {
    if (display == nullptr) {
        return nullptr;
    }
    if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) {
        return primary;
    }
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

PhysicalRect physical_rect(const GdkRectangle& logical, int scale) {
    return {{logical.x * scale, logical.y * scale},
            {physical_length(logical.width, scale), physical_length(logical.height, scale)}};
}

}  // namespace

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

base::Result<std::shared_ptr<NativeWindow>> NativeWindow::create(const WindowConfig& config,
                                                                 WindowServices services) {
    if (gdk_display_get_default() == nullptr) {
        return std::unexpected(base::Error("no display to open the window on"));
    }
    auto window = std::make_shared<NativeWindow>(Private{}, config, std::move(services));
    window->connect_signals();
    if (config.maximized) {
        gtk_window_maximize(window->window_);
    }
    return window;
}

void NativeWindow::show_as_configured() {
    if (config_.visible && !destroyed_) {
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
            list = g_list_append(list, icon.get());
        }
        gtk_window_set_icon_list(window_, list);
        g_list_free(list);
    }
    if (services.application != nullptr) {
        gtk_window_set_application(window_, services.application);
    }
    place(config);
}

NativeWindow::~NativeWindow() {
    if (!destroyed_) {
        signals_.clear();
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void NativeWindow::place(const WindowConfig& config) {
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
            const FrameExtents frame = frame_extents_before_mapping(window_);
            allowance =
                frame_allowance_from_extents({frame.left, frame.top, frame.right, frame.bottom},
                                             gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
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
    gtk_window_set_default_size(window_, static_cast<int>(std::lround(size.width)),
                                static_cast<int>(std::lround(size.height)));
    if (minimum.width > 0 || minimum.height > 0) {
        GdkGeometry geometry{};
        geometry.min_width = static_cast<int>(std::lround(minimum.width));
        geometry.min_height = static_cast<int>(std::lround(minimum.height));
        gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    // The frame's top-left, so that the framed window (less its bottom border) is centred; the
    // window manager keeps it as the restored place of the maximised window. Elsewhere the
    // compositor chooses the place.
    if (placement.position && window_manager_takes_positions(GTK_WIDGET(window_))) {
        gtk_window_move(window_, static_cast<int>(std::lround(placement.position->x)),
                        static_cast<int>(std::lround(placement.position->y)));
    }
}

void NativeWindow::connect_signals() {
    using platform::gtk::connect_signal;
    signals_.push_back(connect_signal(window_, "delete-event", &on_delete, this));
    signals_.push_back(connect_signal(window_, "destroy", &on_destroy, this));
    signals_.push_back(connect_signal(window_, "configure-event", &on_configure, this));
    signals_.push_back(connect_signal(window_, "focus-in-event", &on_focus_in, this));
    signals_.push_back(connect_signal(window_, "focus-out-event", &on_focus_out, this));
    signals_.push_back(connect_signal(window_, "window-state-event", &on_state, this));
    signals_.push_back(connect_signal(window_, "notify::scale-factor", &on_scale, this));
    last_scale_ = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

base::Result<void> NativeWindow::create_webview(WebviewFactory& factory) {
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
    theme_ = theme;
    report(ThemeChanged{theme});
    if (webview_) {
        webview_->on_theme_changed(theme);
    }
}

void NativeWindow::present() {
    if (!destroyed_) {
        gtk_window_present(window_);
    }
}

void NativeWindow::destroy() {
    if (!destroyed_) {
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
    gdk_window_get_frame_extents(gdk, &frame);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return {frame.x * scale, frame.y * scale};
}

PhysicalSize NativeWindow::inner_size() const {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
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
    return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

bool NativeWindow::is_enabled() const {
    return gtk_widget_get_sensitive(GTK_WIDGET(window_)) != FALSE;
}

std::optional<Monitor> NativeWindow::current_monitor() const {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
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
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    const int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const Monitor record = monitor_record(monitor);
        const auto& bounds = record.bounds;
        if (x >= bounds.position.x && y >= bounds.position.y &&
            x < bounds.position.x + static_cast<double>(bounds.size.width) &&
            y < bounds.position.y + static_cast<double>(bounds.size.height)) {
            return record;
        }
    }
    return std::nullopt;
}

std::vector<Monitor> NativeWindow::available_monitors() const {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    std::vector<Monitor> list;
    const int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        list.push_back(monitor_record(gdk_display_get_monitor(display, i)));
    }
    return list;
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

void NativeWindow::report(const WindowEvent& event) {
    if (events_ != nullptr) {
        events_->on_window_event(label_, event);
    }
}

gboolean NativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<NativeWindow*>(self);
    const std::shared_ptr<NativeWindow> keep = window->shared_from_this();
    const bool go_ahead = window->events_ == nullptr ||
                          window->events_->on_window_event(window->label_, CloseRequested{});
    if (go_ahead) {
        window->destroy();
    }
    return TRUE;  // the toolkit never destroys the window by itself
}

void NativeWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<NativeWindow*>(self);
    // The application drops its last reference while handling the report.
    const std::shared_ptr<NativeWindow> keep = window->shared_from_this();
    window->destroyed_ = true;
    window->signals_.clear();
    window->report(Destroyed{});
}

gboolean NativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<NativeWindow*>(self);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window->window_));
    const PhysicalSize size{physical_length(event->width, scale),
                            physical_length(event->height, scale)};
    if (size != window->last_size_) {
        window->last_size_ = size;
        window->report(Resized{size});
    }
    const PhysicalPosition position = window->outer_position();
    if (position != window->last_position_) {
        window->last_position_ = position;
        window->report(Moved{position});
    }
    return FALSE;
}

gboolean NativeWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<NativeWindow*>(self)->report(Focused{});
    return FALSE;
}

gboolean NativeWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<NativeWindow*>(self)->report(Unfocused{});
    return FALSE;
}

gboolean NativeWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<NativeWindow*>(self)->state_ = event->new_window_state;
    return FALSE;
}

void NativeWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
    auto* window = static_cast<NativeWindow*>(self);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window->window_));
    if (scale == window->last_scale_) {
        return;
    }
    window->last_scale_ = scale;
    window->report(ScaleFactorChanged{static_cast<double>(scale), window->inner_size()});
}

}  // namespace fendrel::window::gtk
