#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.hpp"
#include "base/error.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/module.hpp"
#include "bridge/modules/path_platform.hpp"
#include "bridge/page_bridge.hpp"
#include "window/window_interface.hpp"

namespace fendrel::app {

// Which raw mouse and keyboard device events reach the program.
enum class DeviceEventFilter { always, unfocused, never };

// The start-up defaults the application is built from. The program changes none of them.
struct AppBuilder {
    // The engine the page bridge talks to.
    bridge::PlatformProfile platform = bridge::this_platform();
    // The per-run secret every page request must carry; never written outside the process.
    std::string invoke_key;
    // The request transport page script, rendered with the key.
    std::string request_transport;
    // The program has no commands of its own: every request is declined.
    bridge::CommandHandler command_handler;
    // Runs once the windows exist; none here.
    std::function<base::Result<void>()> setup;
    std::vector<std::shared_ptr<bridge::Module>> additional_modules;
    // The event loop must be created on the main thread. Nothing reads it: the application is
    // built on the main thread and makes its loop there; it stays to show the default.
    bool event_loop_on_any_thread = false;
    // Raw mouse and keyboard input on Windows; the Linux engine has no raw device input.
    DeviceEventFilter device_event_filter = DeviceEventFilter::unfocused;
};

// Draws the invoke key and renders the request transport script, once per run.
base::Result<AppBuilder> create_app_builder(
    const bridge::PlatformProfile& platform = bridge::this_platform());

// What the built-in modules need from the platform.
struct BridgePlatform {
    std::shared_ptr<const window::WindowRegistry> windows;
    std::shared_ptr<const bridge::PathPlatform> paths;  // none: no folder is known
};

// The page bridge of the application, with the built-in modules registered in their order:
// path, event, window, webview, app, resources, image, menu, then the channel module.
base::Result<std::shared_ptr<bridge::PageBridge>> build_page_bridge(AppBuilder builder,
                                                                    const BuiltIns& builtins,
                                                                    BridgePlatform platform);

}  // namespace fendrel::app
