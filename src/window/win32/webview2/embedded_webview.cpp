#include "window/win32/webview2/embedded_webview.hpp"

#include <functional>
#include <utility>

#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/hresult.hpp"
#include "window/win32/webview2/runtime_missing_dialog.hpp"
#include "window/win32/webview2/webview_settings.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

base::Result<std::shared_ptr<EmbeddedWebview>> EmbeddedWebview::create(
    const window::WindowConfig& config, std::weak_ptr<WebviewHost> host,
    EmbeddedWebviewSetup setup) {
    // Without a runtime the user is told where to get one.
    if (!setup.runtime_installed) {
        show_runtime_missing_dialog();
        return std::unexpected(runtime_missing_error());
    }
    const auto holder = host.lock();
    if (!holder) {
        return std::unexpected(base::Error("the web view's window is gone"));
    }
    auto webview = std::make_shared<EmbeddedWebview>(Private{}, std::move(host), holder->label(),
                                                     static_cast<HWND>(holder->native_handle()),
                                                     std::move(setup));
    // The page bridge and the schemes are in place before the first navigation; the window
    // follows and shows the web view once it is loading.
    const std::function<base::Result<void>()> steps[] = {
        [&] { return webview->create_host_window(config.visible); },
        [&] { return webview->create_controller(config); },
        [&] { return webview->configure_webview(config); },
        [&] { return webview->register_page_events(); },
        [&] { return webview->start_task_queue(); },
        [&] { return webview->install_bridge(); },
        [&] { return webview->navigate(config); },
        [&] { return webview->follow_main_window(); },
        [&] { return webview->show(config); },
        [&] {
            return config.drag_drop_enabled ? webview->register_drop_targets()
                                            : base::Result<void>();
        },
        [&] { return webview->register_window_events(); },
    };
    for (const auto& step : steps) {
        if (auto done = step(); !done) {
            // A creation that failed half-way leaves no trace in the main window: the owners
            // undo what was done.
            return std::unexpected(std::move(done.error()));
        }
    }
    return webview;
}

EmbeddedWebview::EmbeddedWebview(Private, std::weak_ptr<WebviewHost> host, std::string window_label,
                                 HWND main_window, EmbeddedWebviewSetup setup)
    : host_(std::move(host)),
      window_label_(std::move(window_label)),
      main_window_(main_window),
      setup_(std::move(setup)),
      main_thread_(GetCurrentThreadId()) {}

base::Result<void> EmbeddedWebview::create_controller(const window::WindowConfig& config) {
    auto environment = environment_for(web_view_data_folder(config, setup_.identifier), config);
    if (!environment) {
        return std::unexpected(std::move(environment.error()));
    }
    environment_ = std::move(*environment);

    ComPtr<ICoreWebView2ControllerOptions> options;
    ComPtr<ICoreWebView2Environment10> environment10;
    if (SUCCEEDED(environment_.As(&environment10))) {
        if (auto done = check(environment10->CreateCoreWebView2ControllerOptions(&options),
                              "Could not create the WebView2 controller options");
            !done) {
            return done;
        }
        if (auto done = check(options->put_IsInPrivateModeEnabled(config.incognito),
                              "Could not set the WebView2 controller options");
            !done) {
            return done;
        }
    }
    using Handler = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
    auto controller = create_and_wait<Handler, ICoreWebView2Controller>(
        "Could not create the WebView2 controller", [&](Handler* handler) {
            return options
                       ? environment10->CreateCoreWebView2ControllerWithOptions(
                             host_window_.get(), options.Get(), handler)
                       : environment_->CreateCoreWebView2Controller(host_window_.get(), handler);
        });
    if (!controller) {
        return std::unexpected(std::move(controller.error()));
    }
    controller_.reset(controller->Detach());
    return {};
}

// The web view itself, the colour scheme it starts with and its settings. (Coloured backgrounds
// are never asked for.)
base::Result<void> EmbeddedWebview::configure_webview(const window::WindowConfig& config) {
    if (auto done = check(controller_->get_CoreWebView2(&webview_), "Could not get the web view");
        !done) {
        return done;
    }
    if (!webview_) {
        return std::unexpected(
            platform::win32::com_error("WebView2 gave no web view", E_UNEXPECTED));
    }
    if (const auto host = host_.lock()) {
        if (auto done = check(set_preferred_color_scheme(webview_.Get(), host->theme()),
                              "Could not set the preferred colour scheme");
            !done) {
            return done;
        }
    }
    return apply_webview_settings(webview_.Get(), config);
}

base::Result<void> EmbeddedWebview::navigate(const window::WindowConfig& config) {
    const std::wstring address =
        platform::win32::to_wide(navigation_address(config.url, setup_.protocol));
    return check(webview_->Navigate(address.c_str()), "Could not navigate");
}

// Browser extensions are not enabled for any window here.
base::Result<void> EmbeddedWebview::show(const window::WindowConfig& config) {
    if (auto done = check(controller_->put_IsVisible(config.visible ? TRUE : FALSE),
                          "Could not show the web view");
        !done) {
        return done;
    }
    if (config.focus) {
        if (auto done = check(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC),
                              "Could not focus the web view");
            !done) {
            return done;
        }
    }
    fit();
    return {};
}

std::string EmbeddedWebview::label() const {
    return setup_.label;
}

std::string EmbeddedWebview::window_label() const {
    return window_label_;
}

PhysicalPosition EmbeddedWebview::position() const {
    return {};  // the web view always starts at the client area's origin
}

PhysicalSize EmbeddedWebview::size() const {
    return size_;
}

void EmbeddedWebview::on_theme_changed(Theme theme) {
    if (webview_) {
        set_preferred_color_scheme(webview_.Get(), theme);  // a failure changes nothing shown
    }
}

}  // namespace fendrel::window::webview2
