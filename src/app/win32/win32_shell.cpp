#include "app/win32/win32_shell.hpp"

#include <shellapi.h>

#include <variant>

#include "app/win32/known_folders.hpp"
#include "platform/win32/system_error.hpp"
#include "platform/win32/unique_handle.hpp"
#include "platform/win32/wide_path.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/system_theme.hpp"

namespace fendrel::app::win32 {

namespace {

// Mice and keyboards, reported to the event-target window with device arrival and removal:
// while one of the program's windows has focus, also while none has, or not at all.
void register_raw_input(HWND target, DeviceEventFilter filter) {
    if (filter == DeviceEventFilter::never) {
        return;
    }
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
    const std::wstring runtime = platform::win32::join_path(
        platform::win32::to_wide(*folder), platform::win32::to_wide(fixed->path.text));
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", runtime.c_str());
}

}  // namespace

Win32Shell::Win32Shell(Private, std::shared_ptr<const BuiltIns> builtins, ShellHooks hooks,
                       std::optional<platform::win32::OleApartment> apartment)
    : apartment_(std::move(apartment)),
      builtins_(std::move(builtins)),
      hooks_(std::move(hooks)),
      os_version_(window::win32::real_os_version()),
      theme_sources_(std::make_shared<window::win32::SystemThemeSources>()),
      windows_(std::make_shared<window::win32::WindowTable>()) {}

Win32Shell::~Win32Shell() {
    // Windows go before the loop whose work they may still post.
    for (const auto& window : windows_->all()) {
        windows_->remove(window->label());
    }
}

base::Result<std::unique_ptr<Win32Shell>> Win32Shell::create(
    std::shared_ptr<const BuiltIns> builtins, DeviceEventFilter devices, ShellHooks hooks,
    std::optional<platform::win32::OleApartment> apartment) {
    auto shell =
        std::make_unique<Win32Shell>(Private{}, builtins, std::move(hooks), std::move(apartment));
    shell->record_main_thread();

    // The embedded browser's fixed runtime, when the settings select one.
    point_loader_at_fixed_runtime(builtins->settings);

    // The window event loop, and the runtime check made once for every later web view.
    auto loop = EventLoop::create(shell->os_version_);
    if (!loop) {
        return std::unexpected(loop.error());
    }
    shell->loop_ = std::move(*loop);
    if (shell->hooks_.check_runtime) {
        shell->runtime_installed_ = shell->hooks_.check_runtime();
    }

    register_raw_input(shell->loop_->target_window(), devices);
    // The command line is captured as the application's record of how it was started. The shell
    // takes no arguments, so nothing acts on it.
    shell->arguments_ = command_line_arguments();
    return shell;
}

std::shared_ptr<const bridge::PathPlatform> Win32Shell::known_folders() const {
    return std::make_shared<const KnownFolders>();
}

void Win32Shell::make_webviews(const app::WebviewEnvironment& environment) {
    if (hooks_.make_webviews) {
        webviews_ = hooks_.make_webviews(WebviewEnvironment{
            environment.bridge, environment.builtins, runtime_installed_, loop_.get()});
    }
    if (!webviews_) {
        webviews_ = std::make_unique<window::NoWebviewFactory>();
    }
}

base::Result<int> Win32Shell::run(std::function<base::Result<void>()> ready) {
    record_main_thread();
    return loop_->run(ready);
}

base::Result<void> Win32Shell::open_window(const window::WindowConfig& config,
                                           window::WindowEventSink& events) {
    window::win32::WindowServices services;
    services.events = &events;
    services.theme_sources = theme_sources_;
    services.os_version = os_version_;
    services.raise_fatal = [loop = loop_.get()](base::Error error) {
        loop->raise_fatal(std::move(error));
    };
    auto window = window::win32::NativeWindow::create(config, builtins_->default_window_icon,
                                                      std::move(services));
    return windows_->add_with_webview(std::move(window), *webviews_);
}

bool Win32Shell::forget_window(const std::string& label) {
    return windows_->forget(label);
}

void Win32Shell::finish() {
    for (const auto& window : windows_->all()) {
        window->hide();
    }
}

void Win32Shell::record_main_thread() {
    const std::lock_guard lock(main_thread_mutex_);
    main_thread_id_ = GetCurrentThreadId();
}

DWORD Win32Shell::main_thread_id() const {
    const std::lock_guard lock(main_thread_mutex_);
    return main_thread_id_;
}

ShellMaker shell_maker(ShellHooks hooks) {
    return [hooks = std::move(hooks)](const AppBuilder& builder,
                                      std::shared_ptr<const BuiltIns> builtins)
               -> base::Result<std::unique_ptr<PlatformShell>> {
        // Before OLE makes its hidden window: windows made earlier keep the system's DPI scaling.
        window::win32::make_process_dpi_aware();
        auto apartment = platform::win32::OleApartment::enter();
        if (!apartment) {
            return std::unexpected(apartment.error());
        }
        auto shell = Win32Shell::create(std::move(builtins), builder.device_event_filter, hooks,
                                        std::move(*apartment));
        if (!shell) {
            return std::unexpected(shell.error());
        }
        return std::move(*shell);
    };
}

}  // namespace fendrel::app::win32
