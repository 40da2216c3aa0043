#include "app/win32/application.hpp"

#include <shellapi.h>

#include <filesystem>
#include <variant>

#include "app/win32/known_folders.hpp"
#include "bridge/modules/event_module.hpp"
#include "platform/win32/system_error.hpp"
#include "platform/win32/unique_handle.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/system_theme.hpp"

namespace fendrel::app::win32 {

namespace {

// Mice and keyboards, reported to the event-target window with device arrival and removal:
// while one of the program's windows has focus, also while none has, or not at all.
void register_raw_input(HWND target, DeviceEventFilter filter) {
    if (filter == DeviceEventFilter::never)
        return;
    RAWINPUTDEVICE devices[2]{};
    devices[0].usUsagePage = 0x01;
    devices[0].usUsage = 0x02;  // mouse
    devices[0].dwFlags =
        RIDEV_DEVNOTIFY | (filter == DeviceEventFilter::always ? RIDEV_INPUTSINK : 0);
    devices[0].hwndTarget = target;
    devices[1] = devices[0];
    devices[1].usUsage = 0x06;                                    // keyboard
    RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE));  // a refusal changes nothing
}

// The report keeps the place where the failure arose.
base::Error setup_failure(const base::Error& error) {
    std::string message = "Failed to setup app: " + error.message();
    if (const auto code = error.code())
        return base::Error(std::move(message), *code, error.where());
    return base::Error(std::move(message), error.where());
}

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    const platform::win32::UniqueLocalMemory<LPWSTR> list(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (list) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(platform::win32::to_utf8(list.get()[i]));
        }
    }
    return arguments;
}

// Only the fixed-runtime installation mode changes the process environment, and only when the
// executable's folder is known.
void point_loader_at_fixed_runtime(const Settings& settings) {
    const auto* fixed = std::get_if<FixedRuntime>(&settings.packaging.web_view_install_mode);
    if (fixed == nullptr) {
        return;
    }
    const auto folder = KnownFolders().known_folder(bridge::KnownFolder::executable_folder);
    if (!folder) {
        return;
    }
    const std::filesystem::path runtime =
        std::filesystem::path(platform::win32::to_wide(*folder)) / fixed->path;
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", runtime.c_str());
}

}  // namespace

Application::Application(Private, AppBuilder builder, std::shared_ptr<const BuiltIns> builtins)
    : builder_(std::move(builder)),
      builtins_(std::move(builtins)),
      windows_(std::make_shared<window::win32::WindowTable>()),
      theme_sources_(std::make_shared<window::win32::SystemThemeSources>()),
      os_version_(window::win32::real_os_version()) {}

Application::~Application() {
    // Windows go before the loop whose work they may still post.
    for (const auto& window : windows_->all()) {
        windows_->remove(window->label());
    }
}

base::Result<std::unique_ptr<Application>> Application::build(AppBuilder builder, BuiltIns builtins,
                                                              ApplicationHooks hooks) {
    // The application's manager, from the settings and the builder's contents.
    auto shared_builtins = std::make_shared<const BuiltIns>(std::move(builtins));
    auto app = std::make_unique<Application>(Private{}, builder, shared_builtins);
    app->record_main_thread();

    // The embedded browser's fixed runtime, when the settings select one.
    point_loader_at_fixed_runtime(shared_builtins->settings);

    // The window event loop, and the runtime check made once for every later web view.
    auto loop = EventLoop::create(app->os_version_);
    if (!loop) {
        return std::unexpected(loop.error());
    }
    app->loop_ = std::move(*loop);
    if (hooks.check_runtime) {
        app->runtime_installed_ = hooks.check_runtime();
    }

    // Raw device input, as the builder filters it.
    register_raw_input(app->loop_->target_window(), builder.device_event_filter);

    // The built-in modules, in their order, with the page bridge that routes to them.
    auto page_bridge =
        build_page_bridge(std::move(builder), *shared_builtins,
                          BridgePlatform{app->windows_, std::make_shared<const KnownFolders>()});
    if (!page_bridge) {
        return std::unexpected(page_bridge.error());
    }
    app->page_bridge_ = std::move(*page_bridge);

    // No application menu and no notification-area icon.
    // The command line is captured as the application's record of how it was started. The shell
    // takes no arguments, so nothing acts on it.
    app->arguments_ = command_line_arguments();

    if (hooks.make_webviews) {
        app->webviews_ = hooks.make_webviews(WebviewEnvironment{
            app->page_bridge_, shared_builtins, app->runtime_installed_, app->loop_.get()});
    }
    if (!app->webviews_) {
        app->webviews_ = std::make_unique<window::NoWebviewFactory>();
    }
    return app;
}

base::Result<int> Application::run() {
    record_main_thread();
    return loop_->run([this] { return on_ready(); });
}

base::Result<void> Application::on_ready() {
    set_up_ = true;
    for (const window::WindowConfig& config : builtins_->settings.application.windows) {
        if (!config.create) {
            continue;
        }
        if (auto created = create_window(config); !created) {
            // The user closed the last window while its web view was being made: the end they
            // asked for, not a failure.
            if (loop_->exit_requested()) {
                return {};
            }
            // Windows already made stay as they are: the program ends at once.
            return std::unexpected(setup_failure(created.error()));
        }
    }
    if (builder_.setup) {
        if (auto setup = builder_.setup(); !setup) {
            return std::unexpected(setup_failure(setup.error()));
        }
    }
    return {};
}

base::Result<std::shared_ptr<window::win32::NativeWindow>> Application::create_window(
    const window::WindowConfig& config) {
    if (windows_->contains(config.label)) {
        return std::unexpected(
            base::Error("a window labelled \"" + config.label + "\" already exists"));
    }
    window::win32::WindowServices services;
    services.events = this;
    services.theme_sources = theme_sources_;
    services.os_version = os_version_;
    services.raise_fatal = [loop = loop_.get()](base::Error error) {
        loop->raise_fatal(std::move(error));
    };
    auto window = window::win32::NativeWindow::create(config, builtins_->default_window_icon,
                                                      std::move(services));
    if (!window) {
        return std::unexpected(window.error());
    }
    if (auto added = windows_->add(*window); !added) {
        return std::unexpected(added.error());
    }
    if (auto webview = (*window)->create_webview(*webviews_); !webview) {
        return std::unexpected(webview.error());
    }
    return *window;
}

bool Application::on_window_event(const std::string& label, const window::WindowEvent& event) {
    const std::string_view name = window::page_event_name(event);
    const auto& events = page_bridge_ ? page_bridge_->events() : nullptr;

    if (std::holds_alternative<window::CloseRequested>(event)) {
        // A page listening for the close request on this window decides; it closes the window
        // itself when it wants to.
        if (events && events->has_window_listeners(label, name)) {
            events->emit_window_event(label, name, window::page_event_payload(event));
            return false;
        }
        return true;
    }

    if (events) {
        events->emit_window_event(label, name, window::page_event_payload(event));
    }
    if (std::holds_alternative<window::Destroyed>(event)) {
        windows_->remove(label);
        if (windows_->empty()) {
            loop_->request_exit(0);
        }
    }
    return true;
}

void Application::finish() {
    for (const auto& window : windows_->all()) {
        window->hide();
    }
}

void Application::record_main_thread() {
    const std::lock_guard lock(main_thread_mutex_);
    main_thread_id_ = GetCurrentThreadId();
}

DWORD Application::main_thread_id() const {
    const std::lock_guard lock(main_thread_mutex_);
    return main_thread_id_;
}

}  // namespace fendrel::app::win32
