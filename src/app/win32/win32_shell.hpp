#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/platform_shell.hpp"
#include "app/startup.hpp"
#include "app/win32/event_loop.hpp"
#include "platform/win32/ole_apartment.hpp"
#include "window/os_version.hpp"
#include "window/theme_choice.hpp"
#include "window/win32/window_table.hpp"

// The application's shell on Windows: the main thread's OLE apartment, the window event loop
// with raw device input, the native windows and the web views from the web view layer.
namespace fendrel::app::win32 {

// What the web view layer is given on Windows.
struct WebviewEnvironment {
    std::shared_ptr<bridge::PageBridge> bridge;
    std::shared_ptr<const BuiltIns> builtins;
    // The result of the runtime check made while the shell was made.
    bool runtime_installed = false;
    // Hands work to the main thread; lives as long as the shell.
    EventLoop* loop = nullptr;
};

// The parts left to the web view layer. Absent hooks make no check and no web view.
struct ShellHooks {
    std::function<bool()> check_runtime;
    std::function<std::unique_ptr<window::WebviewFactory>(const WebviewEnvironment&)> make_webviews;
};

class Win32Shell final : public PlatformShell {
    struct Private {};

  public:
    // `apartment`: the main thread's, held for the rest of the process; none when the caller
    // keeps one itself.
    static base::Result<std::unique_ptr<Win32Shell>> create(
        std::shared_ptr<const BuiltIns> builtins, DeviceEventFilter devices, ShellHooks hooks,
        std::optional<platform::win32::OleApartment> apartment = std::nullopt);

    Win32Shell(Private, std::shared_ptr<const BuiltIns> builtins, ShellHooks hooks,
               std::optional<platform::win32::OleApartment> apartment);
    ~Win32Shell() override;

    std::shared_ptr<const window::WindowRegistry> window_registry() const override {
        return windows_;
    }
    std::shared_ptr<const bridge::PathPlatform> known_folders() const override;
    void make_webviews(const app::WebviewEnvironment& environment) override;
    base::Result<int> run(std::function<base::Result<void>()> ready) override;
    base::Result<void> prepare_windows() override { return {}; }
    base::Result<void> open_window(const window::WindowConfig& config,
                                   window::WindowEventSink& events) override;
    bool forget_window(const std::string& label) override;
    void request_exit(int code) override { loop_->request_exit(code); }
    bool exit_requested() const override { return loop_->exit_requested(); }
    // Hides the windows still open; the browser's objects stay until the process ends.
    void finish() override;

    EventLoop& loop() { return *loop_; }
    const std::shared_ptr<window::win32::WindowTable>& windows() const { return windows_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    DWORD main_thread_id() const;

  private:
    void record_main_thread();

    // First: left last, if ever.
    std::optional<platform::win32::OleApartment> apartment_;
    std::shared_ptr<const BuiltIns> builtins_;
    ShellHooks hooks_;
    window::OsVersion os_version_;
    std::shared_ptr<const window::ThemeSources> theme_sources_;
    std::unique_ptr<EventLoop> loop_;
    std::shared_ptr<window::win32::WindowTable> windows_;
    // Before the loop whose tasks the web views post goes.
    std::unique_ptr<window::WebviewFactory> webviews_;
    // The command line, kept as the program's start-up defines it. The shell interprets no
    // argument, so only a test reads it.
    std::vector<std::string> arguments_;
    bool runtime_installed_ = false;

    mutable std::mutex main_thread_mutex_;
    DWORD main_thread_id_ = 0;
};

// The shell start-up makes: the process DPI aware, then the main thread's apartment, then the
// shell.
ShellMaker shell_maker(ShellHooks hooks);

}  // namespace fendrel::app::win32
