#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_builder.hpp"
#include "app/settings.hpp"
#include "app/win32/event_loop.hpp"
#include "base/error.hpp"
#include "bridge/page_bridge.hpp"
#include "window/webview_factory.hpp"
#include "window/win32/native_window.hpp"
#include "window/win32/window_table.hpp"
#include "window/window_events.hpp"

// The running application: the built-in settings, the page bridge with its modules, the event
// loop and the windows. Built once on the main thread and owned by it until the process ends.
namespace fendrel::app::win32 {

// What the web view layer is given to make the web views of the application's windows.
struct WebviewEnvironment {
    std::shared_ptr<bridge::PageBridge> bridge;
    std::shared_ptr<const BuiltIns> builtins;
    // The result of the runtime check made while the application was built.
    bool runtime_installed = false;
    // Hands work to the main thread; lives as long as the application.
    EventLoop* loop = nullptr;
};

// The parts start-up leaves to the web view layer. Absent hooks make no check and no web view.
struct ApplicationHooks {
    std::function<bool()> check_runtime;
    std::function<std::unique_ptr<window::WebviewFactory>(const WebviewEnvironment&)> make_webviews;
    // Modules registered after the built-in ones; the product has none.
    std::vector<std::shared_ptr<bridge::Module>> additional_modules;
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

    // Runs the loop: on the ready event every window entry whose create flag is set is created,
    // in list order. Yields the exit code, or the error that ends the program.
    base::Result<int> run();

    // The end of a run: hides the windows still open.
    void finish();

    // Creates a window with its web view from a window entry.
    base::Result<std::shared_ptr<window::win32::NativeWindow>> create_window(
        const window::WindowConfig& config);

    bool on_window_event(const std::string& label, const window::WindowEvent& event) override;

    EventLoop& loop() { return *loop_; }
    const std::shared_ptr<window::win32::WindowTable>& windows() const { return windows_; }
    const std::shared_ptr<bridge::PageBridge>& page_bridge() const { return page_bridge_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    bool runtime_installed() const { return runtime_installed_; }
    DWORD main_thread_id() const;

  private:
    base::Result<void> on_ready();
    void record_main_thread();

    AppBuilder builder_;
    std::shared_ptr<const BuiltIns> builtins_;
    std::unique_ptr<EventLoop> loop_;
    std::shared_ptr<window::win32::WindowTable> windows_;
    std::shared_ptr<bridge::PageBridge> page_bridge_;
    std::unique_ptr<window::WebviewFactory> webviews_;
    std::shared_ptr<const window::ThemeSources> theme_sources_;
    window::OsVersion os_version_;
    // The command line, kept as the program's start-up defines it. The shell interprets no
    // argument, so only a test reads it.
    std::vector<std::string> arguments_;
    bool runtime_installed_ = false;
    bool set_up_ = false;

    mutable std::mutex main_thread_mutex_;
    DWORD main_thread_id_ = 0;
};

}  // namespace fendrel::app::win32
