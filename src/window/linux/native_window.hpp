#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/callback_owner.hpp"
#include "base/error.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/webview_factory.hpp"
#include "window/window_config.hpp"
#include "window/window_events.hpp"
#include "window/window_interface.hpp"

// The main window on GTK: a decorated top-level window whose whole client area is its web view.
namespace fendrel::window::gtk {

struct WindowServices {
    // The application's side of the window's reports; outlives the window.
    WindowEventSink* events = nullptr;
    // The desktop's current theme when the window is created.
    Theme theme = Theme::light;
    // The product icon in every size it comes in; none leaves the toolkit's default.
    std::vector<platform::gtk::GObjectRef<GdkPixbuf>> icons;
    // The application the window belongs to, so that the run ends with the last window.
    GtkApplication* application = nullptr;
};

class NativeWindow final : public Window,
                           public WebviewHost,
                           public base::CallbackOwner<NativeWindow> {
    struct Private {};

  public:
    // Creates the window from its entry: caption, size limits, centred restored placement,
    // icon, theme, maximised when the entry asks; shown by show_as_configured.
    static base::Result<std::shared_ptr<NativeWindow>> create(const WindowConfig& config,
                                                              WindowServices services);

    NativeWindow(Private, const WindowConfig& config, WindowServices services);
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow() override;

    // Creates the window's web view, which then fills it.
    base::Result<void> create_webview(WebviewFactory& factory);
    std::shared_ptr<HostedWebview> webview() const { return webview_; }
    GtkWindow* gtk_window() const { return window_; }

    // The desktop's theme changed: report it and pass it on to the web view.
    void apply_theme(Theme theme);
    // Shows the window unless its entry keeps it hidden. Called once its web view has started
    // loading, so that the engine's work overlaps the window's mapping and first paint.
    void show_as_configured();
    // Brings the window to the front (a second start of the program asks for this).
    void present();
    // Destroys the native window; its destroyed event follows.
    void destroy();

    // Window
    std::string label() const override { return label_; }
    std::string title() const override;
    double scale_factor() const override;
    PhysicalPosition inner_position() const override;
    PhysicalPosition outer_position() const override;
    PhysicalSize inner_size() const override;
    PhysicalSize outer_size() const override;
    bool is_fullscreen() const override;
    bool is_minimized() const override;
    bool is_maximized() const override;
    bool is_focused() const override;
    bool is_decorated() const override;
    bool is_resizable() const override;
    bool is_maximizable() const override { return resizable_; }
    bool is_minimizable() const override { return true; }
    bool is_closable() const override { return gtk_window_get_deletable(window_) != FALSE; }
    bool is_visible() const override;
    bool is_enabled() const override;
    bool is_always_on_top() const override { return false; }
    Theme theme() const override { return theme_; }
    std::optional<Monitor> current_monitor() const override;
    std::optional<Monitor> primary_monitor() const override;
    std::optional<Monitor> monitor_from_point(double x, double y) const override;
    std::vector<Monitor> available_monitors() const override;
    PhysicalPosition cursor_position() const override;
    void toggle_maximize() override;

    // WebviewHost
    NativeWindowHandle native_handle() const override { return window_; }
    void set_fullscreen(bool fullscreen) override;
    void report(const WindowEvent& event) override;

  private:
    void connect_signals();
    // Once the native window is destroyed, this object stays until the application lets go of
    // it, and callbacks that come later find it closed.
    bool destroyed() const { return !callbacks_open(); }

    gboolean on_delete(GtkWidget*, GdkEvent*);
    void on_destroy(GtkWidget*);
    gboolean on_configure(GtkWidget*, GdkEventConfigure* event);
    gboolean on_focus_in(GtkWidget*, GdkEvent*);
    gboolean on_focus_out(GtkWidget*, GdkEvent*);
    gboolean on_state(GtkWidget*, GdkEventWindowState* event);
    void on_scale(GObject*, GParamSpec*);

    std::string label_;
    WindowConfig config_;
    WindowEventSink* events_;
    GtkWindow* window_ = nullptr;  // owned by the toolkit's list of top-level windows
    std::shared_ptr<HostedWebview> webview_;
    Theme theme_;
    bool resizable_ = true;
    GdkWindowState state_{};
    PhysicalSize last_size_;
    PhysicalPosition last_position_;
    int last_scale_ = 1;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
