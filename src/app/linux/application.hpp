#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_builder.hpp"
#include "app/linux/instance_lock.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "bridge/page_bridge.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/linux/desktop_theme_watch.hpp"
#include "window/linux/native_window.hpp"
#include "window/linux/window_table.hpp"
#include "window/webview_factory.hpp"
#include "window/window_events.hpp"

// The running application on GTK: one instance per user session (a second start brings the
// running window forward), the page bridge with its modules, the windows and the desktop theme.
// Built once on the main thread and owned by it until the process ends.
namespace fendrel::app::gtk {

// What the web view layer is given to make the web views of the application's windows.
struct WebviewEnvironment {
    std::shared_ptr<bridge::PageBridge> bridge;
    std::shared_ptr<const BuiltIns> builtins;
};

// The parts start-up leaves to the web view layer. Absent hooks make no web view.
struct ApplicationHooks {
    std::function<std::unique_ptr<window::WebviewFactory>(const WebviewEnvironment&)> make_webviews;
    // Hears of every window event; a test build's observer, empty in the product.
    std::function<void(const std::string& label, const window::WindowEvent& event)> observe_events;
};

class Application final : public window::WindowEventSink {
    struct Private {};

  public:
    static base::Result<std::unique_ptr<Application>> build(AppBuilder builder, BuiltIns builtins,
                                                            ApplicationHooks hooks);

    Application(Private, AppBuilder builder, std::shared_ptr<const BuiltIns> builtins);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application() override;

    // Runs the main loop: the first activation creates every window entry whose create flag is
    // set, in list order; a later one (a second start) brings the windows forward. Yields the
    // exit code, or the error that ends the program.
    base::Result<int> run();

    // The end of a run: windows still open are destroyed, the engine's context released.
    void finish();

    base::Result<std::shared_ptr<window::gtk::NativeWindow>> create_window(
        const window::WindowConfig& config);

    bool on_window_event(const std::string& label, const window::WindowEvent& event) override;

    const std::shared_ptr<window::gtk::WindowTable>& windows() const { return windows_; }
    const std::shared_ptr<bridge::PageBridge>& page_bridge() const { return page_bridge_; }

  private:
    static void on_activate(GApplication* application, gpointer self);
    base::Result<void> on_ready();
    void end_with(base::Error error);

    AppBuilder builder_;
    std::shared_ptr<const BuiltIns> builtins_;
    platform::linux::GObjectRef<GtkApplication> application_;
    std::shared_ptr<window::gtk::WindowTable> windows_;
    std::shared_ptr<bridge::PageBridge> page_bridge_;
    std::unique_ptr<window::WebviewFactory> webviews_;
    std::function<void(const std::string&, const window::WindowEvent&)> observe_events_;
    std::unique_ptr<window::gtk::DesktopThemeWatch> theme_;
    std::vector<platform::linux::GObjectRef<GdkPixbuf>> icons_;
    InstanceLock data_lock_;
    std::optional<base::Error> failure_;
    bool started_ = false;
    // Last: disconnected before anything its handler reads goes.
    platform::linux::SignalConnection activate_;
};

}  // namespace fendrel::app::gtk
