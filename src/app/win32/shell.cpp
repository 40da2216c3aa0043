/*
 * Joins the portable start-up to the Windows shell and WebView2. The hooks are handed over as
 * functions and called later on the main thread: the runtime check while the shell is created,
 * then the factory maker, which receives its result.
 */
#include "app/shell.hpp"

#include <memory>

#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/webview_handlers.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/shell_hooks.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/webview2_factory.hpp"

namespace fendrel::app {
namespace {

// Every window gets its web view from WebView2, with the application's page bridge.
std::unique_ptr<window::WebviewFactory> make_webviews(const win32::WebviewEnvironment& env) {
    window::webview2::Webview2FactorySetup setup;
    setup.runtime_installed = env.runtime_installed;
    setup.identifier = env.builtins->settings.identifier;
    // The loop must exist by now; Win32Shell::create makes it or fails before a factory is
    // requested.
    setup.main_thread_tasks = env.loop->tasks();
    // Captures the shared bridge, not `env`, which is a temporary of the caller and gone when
    // windows are opened.
    setup.handlers_for = [bridge = env.bridge](const std::string& window_label,
                                               const std::string& webview_label,
                                               base::ContentProtocol protocol) {
        return webview_handlers(*bridge, window_label, webview_label, protocol);
    };
    return std::make_unique<window::webview2::Webview2Factory>(std::move(setup));
}

}  // namespace

win32::ShellHooks win32::shell_hooks() {
    return {.check_runtime = window::webview2::runtime_installed, .make_webviews = make_webviews};
}

// The Windows program takes no argument of its own and reads none.
void run_shell(std::span<char* const>) {
    // The lambda runs on the settings thread and is joined before the shell maker enters the OLE
    // apartment.
    run_program([] { return construct_builtins(win32::load_default_window_icon); },
                win32::shell_maker(win32::shell_hooks()));
}

}  // namespace fendrel::app
