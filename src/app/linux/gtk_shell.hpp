#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/linux/instance_lock.hpp"
#include "app/platform_shell.hpp"
#include "app/startup.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/linux/desktop_theme_watch.hpp"
#include "window/linux/window_table.hpp"

// The application's shell on GTK: one instance per user session (a second start brings the
// running window forward), the data folder's lock, the desktop theme, the native windows and the
// web views from the web view layer.
namespace fendrel::app::gtk {

// The part left to the web view layer. Without it windows get no web view.
struct ShellHooks {
    std::function<std::unique_ptr<window::WebviewFactory>(const WebviewEnvironment&)> make_webviews;
};

class GtkShell final : public PlatformShell {
    struct Private {};

  public:
    // Fails without a display, or when the toolkit cannot make the application object.
    static base::Result<std::unique_ptr<GtkShell>> create(std::shared_ptr<const BuiltIns> builtins,
                                                          ShellHooks hooks);

    GtkShell(Private, std::shared_ptr<const BuiltIns> builtins, ShellHooks hooks);
    ~GtkShell() override;

    std::shared_ptr<const window::WindowRegistry> window_registry() const override {
        return windows_;
    }
    std::shared_ptr<const bridge::PathPlatform> known_folders() const override;
    void make_webviews(const WebviewEnvironment& environment) override;
    // The first activation is the ready event; a later one (a second start) brings the windows
    // forward.
    base::Result<int> run(std::function<base::Result<void>()> ready) override;
    // The browser's data and cache folders are the user's alone and this process's only.
    base::Result<void> prepare_windows() override;
    base::Result<void> open_window(const window::WindowConfig& config,
                                   window::WindowEventSink& events) override;
    bool forget_window(const std::string& label) override;
    void request_exit(int code) override;
    bool exit_requested() const override { return exit_code_.has_value(); }
    // Windows still open are destroyed and the engine's context released, so that its processes
    // store what they still hold.
    void finish() override;

  private:
    static void on_activate(GApplication* application, gpointer self);

    std::shared_ptr<const BuiltIns> builtins_;
    ShellHooks hooks_;
    platform::gtk::GObjectRef<GtkApplication> application_;
    std::shared_ptr<window::gtk::WindowTable> windows_;
    std::unique_ptr<window::WebviewFactory> webviews_;
    std::shared_ptr<window::gtk::DesktopThemeWatch> theme_;
    std::vector<platform::gtk::GObjectRef<GdkPixbuf>> icons_;
    InstanceLock data_lock_;
    std::function<base::Result<void>()> ready_;
    std::optional<base::Error> failure_;
    std::optional<int> exit_code_;
    bool started_ = false;
    // Last: disconnected before anything its handler reads goes.
    platform::gtk::SignalConnection activate_;
};

// The shell start-up makes.
ShellMaker shell_maker(ShellHooks hooks);

}  // namespace fendrel::app::gtk
