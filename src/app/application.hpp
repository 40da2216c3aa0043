#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_builder.hpp"
#include "app/platform_shell.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "bridge/page_bridge.hpp"
#include "window/window_events.hpp"

// The running application: the built-in settings, the page bridge with its modules, and the
// wiring between the windows' events and the pages, over the platform's shell. Built once on
// the main thread and owned by it until the process ends.
namespace fendrel::app {

// What a program adds to the application; the product adds nothing.
struct ApplicationHooks {
    // Modules registered after the built-in ones.
    std::vector<std::shared_ptr<bridge::Module>> additional_modules;
    // Hears of every window event; a test build's observer.
    std::function<void(const std::string& label, const window::WindowEvent& event)> observe_events;
};

class Application final : public window::WindowEventSink {
    struct Private {};

  public:
    static base::Result<std::unique_ptr<Application>> build(
        AppBuilder builder, std::shared_ptr<const BuiltIns> builtins,
        std::unique_ptr<PlatformShell> shell, ApplicationHooks hooks = {});

    Application(Private, AppBuilder builder, std::shared_ptr<const BuiltIns> builtins,
                std::unique_ptr<PlatformShell> shell);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application() override;

    // Runs the loop: once it is ready, every window entry whose create flag is set is created,
    // in list order, then the builder's set-up runs. Yields the exit code, or the error that
    // ends the program.
    base::Result<int> run();

    // The end of a run, as the platform needs it.
    void finish();

    // Creates a window with its web view from a window entry.
    base::Result<void> create_window(const window::WindowConfig& config);

    bool on_window_event(const std::string& label, const window::WindowEvent& event) override;

    const std::shared_ptr<bridge::PageBridge>& page_bridge() const { return page_bridge_; }

  private:
    base::Result<void> on_ready();

    AppBuilder builder_;
    std::shared_ptr<const BuiltIns> builtins_;
    std::shared_ptr<bridge::PageBridge> page_bridge_;
    std::function<void(const std::string&, const window::WindowEvent&)> observe_events_;
    // Last: its windows report to this application until they are gone.
    std::unique_ptr<PlatformShell> shell_;
};

}  // namespace fendrel::app
