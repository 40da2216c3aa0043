#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/settings.hpp"
#include "base/error.hpp"
#include "bridge/modules/path_platform.hpp"
#include "bridge/page_bridge.hpp"
#include "window/webview_factory.hpp"
#include "window/window_config.hpp"
#include "window/window_events.hpp"
#include "window/window_interface.hpp"

// What differs between the platforms under the one application: the event loop, the native
// windows and their table, the web views, the user's folders, and whatever the platform needs
// before its first window. Each platform's shell implements it; the application and start-up are
// written once over it. Every call is made on the main thread.
namespace fendrel::app {

// What the web view layer is given to make the web views of the application's windows.
struct WebviewEnvironment {
    std::shared_ptr<bridge::PageBridge> bridge;
    std::shared_ptr<const BuiltIns> builtins;
};

class PlatformShell {
  public:
    virtual ~PlatformShell() = default;

    // The windows as the page bridge reads them, from any thread.
    virtual std::shared_ptr<const window::WindowRegistry> window_registry() const = 0;
    // The user's and the system's folders, as the path module resolves them.
    virtual std::shared_ptr<const bridge::PathPlatform> known_folders() const = 0;

    // Takes the web view layer for every window, once the page bridge exists.
    virtual void make_webviews(const WebviewEnvironment& environment) = 0;

    // Runs the loop: `ready` runs once, as soon as windows can be made; an error from it ends the
    // run with that error. Yields the exit code.
    virtual base::Result<int> run(std::function<base::Result<void>()> ready) = 0;

    // What must hold before the first window; nothing on some platforms.
    virtual base::Result<void> prepare_windows() = 0;

    // Makes the native window of an entry whose label is not taken, puts it in the table and
    // gives it its web view. Its reports go to `events`, which outlives it.
    virtual base::Result<void> open_window(const window::WindowConfig& config,
                                           window::WindowEventSink& events) = 0;

    // Takes a destroyed window out of the table; true when none is left.
    virtual bool forget_window(const std::string& label) = 0;

    // The run ends with `code` after the event being handled.
    virtual void request_exit(int code) = 0;
    // Whether an exit has been requested: a failure that follows it is the end it asked for.
    virtual bool exit_requested() const = 0;

    // The end of a run, before the process ends without unwinding: what must still happen to the
    // windows and the engine.
    virtual void finish() = 0;
};

}  // namespace fendrel::app
