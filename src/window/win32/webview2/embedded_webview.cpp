#include "window/win32/webview2/embedded_webview.hpp"

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "base/page_limits.hpp"
#include "base/url.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/file_drop_target.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/runtime_missing_dialog.hpp"
#include "window/win32/webview2/web_resource.hpp"
#include "window/win32/webview2/webview_settings.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

constexpr const wchar_t* kHostWindowClass = L"Fendrel WebView Host";
constexpr UINT_PTR kSubclassId = 1;

base::Result<void> check(HRESULT result, const char* what) {
    if (FAILED(result)) {
        return std::unexpected(platform::win32::com_error(what, result));
    }
    return {};
}

// A failure that ends nothing, on the error stream.
void report_failure(const base::Error& error) {
    std::fprintf(stderr, "%s\n", error.message().c_str());
    std::fflush(stderr);
}

RECT client_rect_of(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// A shell scheme request waiting for its answer. Its browser objects belong to the main thread:
// when the last holder lets go elsewhere (an answer dropped on a worker thread), they are handed
// back to the main thread to be released there.
struct PendingRequest {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
    ComPtr<ICoreWebView2Environment> environment;
    std::shared_ptr<platform::win32::TaskQueue> tasks;
    DWORD main_thread = 0;

    PendingRequest() = default;
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
    ~PendingRequest() {
        if (GetCurrentThreadId() != main_thread && tasks) {
            tasks->post([args = std::move(args), deferral = std::move(deferral),
                         environment = std::move(environment)] {});
        }
    }

    // Main thread: sets the answer on the request and lets the browser go on with it. A request
    // left without an answer stays deferred: completed, the browser would carry it (with its
    // invoke key) to the network.
    void answer(const base::HttpResponse& response) const {
        std::string replaced_because;
        auto put =
            put_web_resource_response(environment.Get(), args.Get(), response, &replaced_because);
        if (!replaced_because.empty()) {
            report_failure(base::Error(replaced_because + "; answered 500 instead"));
        }
        if (!put) {
            report_failure(put.error());
            return;
        }
        deferral->Complete();
    }
};

}  // namespace

// Page scripts the browser has not yet confirmed, and the first refusal. Shared with the
// completion handlers, which may outlive a failed wait.
struct ScriptCompletions {
    std::size_t outstanding = 0;
    HRESULT first_failure = S_OK;
};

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

base::Result<void> EmbeddedWebview::create_host_window(bool visible) {
    static const ATOM registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = &EmbeddedWebview::host_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = kHostWindowClass;
        return RegisterClassExW(&window_class);
    }();
    if (registered == 0) {
        return std::unexpected(
            platform::win32::last_error("Could not register the web view host class"));
    }
    const RECT client = client_rect_of(main_window_);
    host_window_.reset(CreateWindowExW(0, kHostWindowClass, L"",
                                       WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0U), 0,
                                       0, client.right - client.left, client.bottom - client.top,
                                       main_window_, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!host_window_) {
        return std::unexpected(
            platform::win32::last_error("Could not create the web view host window"));
    }
    if (!SetWindowPos(
            host_window_.get(), nullptr, 0, 0, 0, 0,
            SWP_ASYNCWINDOWPOS | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE)) {
        return std::unexpected(
            platform::win32::last_error("Could not place the web view host window"));
    }
    return {};
}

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

base::Result<void> EmbeddedWebview::keep_all(
    std::initializer_list<std::function<base::Result<EventSubscription>()>> subscribers) {
    for (const auto& subscribe_one : subscribers) {
        auto subscription = subscribe_one();
        if (!subscription) {
            return std::unexpected(std::move(subscription.error()));
        }
        subscriptions_.push_back(std::move(*subscription));
    }
    return {};
}

// What the pages do to the web view: closing it, loading, navigating, asking for new windows.
// There is no document-title handler (the caption keeps its own text), no download handler (the
// browser's own prompt and folder apply) and no permission handler (the browser asks the user).
base::Result<void> EmbeddedWebview::register_page_events() {
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    const auto report_load = [weak](bool finished) {
        const auto self = weak.lock();
        if (!self || !self->setup_.handlers.page_load) {
            return;
        }
        platform::win32::CoTaskMemOutString source;
        if (SUCCEEDED(self->webview_->get_Source(source.put()))) {
            self->setup_.handlers.page_load(platform::win32::to_utf8(source.view()), finished);
        }
    };
    return keep_all({
        // A page closing itself takes the web view away; the main window stays.
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_WindowCloseRequested,
                &ICoreWebView2::remove_WindowCloseRequested,
                [weak](ICoreWebView2*, IUnknown*) {
                    if (const auto self = weak.lock()) {
                        self->host_window_.reset();
                    }
                },
                "Could not register the window close handler");
        },
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
                [report_load](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                    report_load(false);
                },
                "Could not register the content loading handler");
        },
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_NavigationCompleted,
                &ICoreWebView2::remove_NavigationCompleted,
                [report_load](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                    report_load(true);
                },
                "Could not register the navigation completed handler");
        },
        // The navigation check: an address that cannot be parsed is not asked about.
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_NavigationStarting,
                &ICoreWebView2::remove_NavigationStarting,
                [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                    const auto self = weak.lock();
                    if (!self || !self->setup_.handlers.navigation) {
                        return S_OK;
                    }
                    platform::win32::CoTaskMemOutString uri;
                    if (const HRESULT result = args->get_Uri(uri.put()); FAILED(result)) {
                        return result;
                    }
                    const std::string target = platform::win32::to_utf8(uri.view());
                    if (base::Url::parse(target) && !self->setup_.handlers.navigation(target)) {
                        return args->put_Cancel(TRUE);
                    }
                    return S_OK;
                },
                "Could not register the navigation starting handler");
        },
        // No new windows: the request is marked handled and nothing opens.
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_NewWindowRequested,
                &ICoreWebView2::remove_NewWindowRequested,
                [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                    return args->put_Handled(TRUE);
                },
                "Could not register the new window handler");
        },
    });
}

// Work finished on other threads reaches the web view through the host window.
base::Result<void> EmbeddedWebview::start_task_queue() {
    tasks_ = std::make_shared<platform::win32::TaskQueue>(
        host_window_.get(), L"Fendrel.WebviewTask", setup_.main_thread_tasks);
    auto subclass = platform::win32::WindowSubclass::install(
        host_window_.get(), &EmbeddedWebview::task_subclass, kSubclassId,
        reinterpret_cast<DWORD_PTR>(tasks_.get()));
    if (!subclass) {
        return std::unexpected(
            platform::win32::last_error("Could not subclass the web view host window"));
    }
    task_subclass_ = std::move(*subclass);
    return {};
}

// The channel object first, then the messages posted through it, the shell schemes and the
// page bridge in list order. Creation waits until the browser has taken every script: a page
// without its bridge would be refused everything.
base::Result<void> EmbeddedWebview::install_bridge() {
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    const auto scripts_added = std::make_shared<ScriptCompletions>();
    if (auto done = add_page_scripts({setup_.handlers.message_channel_script}, scripts_added);
        !done) {
        return done;
    }
    if (auto done = keep_all({[&] {
            return subscribe(
                webview_, &ICoreWebView2::add_WebMessageReceived,
                &ICoreWebView2::remove_WebMessageReceived,
                [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                    const auto self = weak.lock();
                    if (!self || !self->setup_.handlers.web_message) {
                        return S_OK;
                    }
                    platform::win32::CoTaskMemOutString source;
                    if (const HRESULT result = args->get_Source(source.put()); FAILED(result)) {
                        return result;
                    }
                    platform::win32::CoTaskMemOutString text;
                    if (FAILED(args->TryGetWebMessageAsString(text.put()))) {
                        return S_OK;  // not text: not a request
                    }
                    // Each UTF-16 unit is at least one byte of UTF-8: a text over the limit is
                    // dropped before it is converted.
                    if (text.view().size() > base::kMaxPageData) {
                        base::write_oversized_message_line(text.view().size());
                        return S_OK;
                    }
                    const std::string utf8 = platform::win32::to_utf8(text.view());
                    const std::string sender = platform::win32::to_utf8(source.view());
                    self->setup_.handlers.web_message(
                        WebMessage{.text = utf8, .sender = sender, .reply = {}});
                    return S_OK;
                },
                "Could not register the web message handler");
        }});
        !done) {
        return done;
    }
    if (auto done = add_shell_schemes(); !done) {
        return done;
    }
    if (auto done = add_page_scripts(setup_.handlers.page_scripts, scripts_added); !done) {
        return done;
    }
    if (auto waited = pump_messages_until([&] { return scripts_added->outstanding == 0; });
        !waited) {
        return waited;
    }
    return check(scripts_added->first_failure, "Could not add a page script");
}

base::Result<void> EmbeddedWebview::add_page_scripts(
    const std::vector<std::string>& scripts, const std::shared_ptr<ScriptCompletions>& added) {
    const auto completed =
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [added](HRESULT result, LPCWSTR) {
                --added->outstanding;
                if (FAILED(result) && SUCCEEDED(added->first_failure)) {
                    added->first_failure = result;
                }
            });
    for (const std::string& script : scripts) {
        const HRESULT started = webview_->AddScriptToExecuteOnDocumentCreated(
            platform::win32::to_wide(script).c_str(), completed.Get());
        if (auto done = check(started, "Could not add a page script"); !done) {
            return done;
        }
        ++added->outstanding;
    }
    return {};
}

base::Result<void> EmbeddedWebview::add_shell_schemes() {
    ComPtr<ICoreWebView2_22> webview22;
    const bool source_kinds = SUCCEEDED(webview_.As(&webview22));
    for (const ShellScheme& scheme : setup_.handlers.schemes) {
        const std::wstring filter =
            platform::win32::to_wide(shell_scheme_filter(scheme.name, setup_.protocol));
        const HRESULT added = source_kinds
                                  ? webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                                        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                                        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
                                  : webview_->AddWebResourceRequestedFilter(
                                        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        if (auto done = check(added, "Could not add a web resource filter"); !done) {
            return done;
        }
    }
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    return keep_all({[&] {
        return subscribe(
            webview_, &ICoreWebView2::add_WebResourceRequested,
            &ICoreWebView2::remove_WebResourceRequested,
            [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                const auto self = weak.lock();
                return self ? self->on_web_resource_requested(args) : S_OK;
            },
            "Could not register the web resource handler");
    }});
}

base::Result<void> EmbeddedWebview::navigate(const window::WindowConfig& config) {
    const std::wstring address =
        platform::win32::to_wide(navigation_address(config.url, setup_.protocol));
    return check(webview_->Navigate(address.c_str()), "Could not navigate");
}

// The web view follows the main window's size, position and focus until the window goes.
base::Result<void> EmbeddedWebview::follow_main_window() {
    auto subclass = platform::win32::WindowSubclass::install(
        main_window_, &EmbeddedWebview::main_window_subclass, kSubclassId,
        reinterpret_cast<DWORD_PTR>(this));
    if (!subclass) {
        return std::unexpected(platform::win32::last_error("Could not subclass the main window"));
    }
    main_window_subclass_ = std::move(*subclass);
    return {};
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

HRESULT EmbeddedWebview::on_web_resource_requested(
    ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (const HRESULT result = args->get_Request(&request); FAILED(result) || !request) {
        return FAILED(result) ? result : E_POINTER;
    }
    platform::win32::CoTaskMemOutString uri;
    if (const HRESULT result = request->get_Uri(uri.put()); FAILED(result)) {
        return result;
    }
    const ShellScheme* scheme = shell_scheme_for(platform::win32::to_utf8(uri.view()),
                                                 setup_.handlers.schemes, setup_.protocol);
    if (scheme == nullptr) {
        return S_OK;  // the browser's own request
    }
    auto pending = std::make_shared<PendingRequest>();
    if (const HRESULT result = args->GetDeferral(&pending->deferral); FAILED(result)) {
        return result;
    }
    pending->args = args;
    pending->environment = environment_;
    pending->tasks = tasks_;
    pending->main_thread = main_thread_;
    auto http = read_web_resource_request(request.Get());
    if (!http) {
        base::HttpResponse refused;
        refused.status = 400;
        refused.reason = http.error().message();
        pending->answer(refused);
        return S_OK;
    }
    scheme->handle(std::move(*http), [pending](base::HttpResponse response) mutable {
        const auto tasks = pending->tasks;
        tasks->post([pending = std::move(pending), response = std::move(response)] {
            pending->answer(response);
        });
    });
    return S_OK;
}

void EmbeddedWebview::report(const WindowEvent& event) const {
    if (const auto host = host_.lock()) {
        host->report(event);
    }
}

// Focus and fullscreen changes inside the web view, reported as the window's own.
base::Result<void> EmbeddedWebview::register_window_events() {
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    const ComPtr<ICoreWebView2Controller> controller(controller_.get());
    return keep_all({
        [&] {
            return subscribe(
                controller, &ICoreWebView2Controller::add_GotFocus,
                &ICoreWebView2Controller::remove_GotFocus,
                [weak](ICoreWebView2Controller*, IUnknown*) {
                    if (const auto self = weak.lock()) {
                        self->report(Focused{});
                    }
                },
                "Could not register the focus handler");
        },
        [&] {
            return subscribe(
                controller, &ICoreWebView2Controller::add_LostFocus,
                &ICoreWebView2Controller::remove_LostFocus,
                [weak](ICoreWebView2Controller*, IUnknown*) {
                    // Focus that went to the window itself has not left it.
                    const auto self = weak.lock();
                    const HWND now = GetFocus();
                    if (self && !(now != nullptr && (now == self->main_window_ ||
                                                     IsChild(self->main_window_, now) != FALSE))) {
                        self->report(Unfocused{});
                    }
                },
                "Could not register the focus handler");
        },
        [&] {
            return subscribe(
                webview_, &ICoreWebView2::add_ContainsFullScreenElementChanged,
                &ICoreWebView2::remove_ContainsFullScreenElementChanged,
                [weak](ICoreWebView2* sender, IUnknown*) {
                    BOOL fullscreen = FALSE;
                    if (const HRESULT result = sender->get_ContainsFullScreenElement(&fullscreen);
                        FAILED(result)) {
                        return result;
                    }
                    if (const auto self = weak.lock()) {
                        if (const auto host = self->host_.lock()) {
                            host->set_fullscreen(fullscreen != FALSE);
                        }
                    }
                    return S_OK;
                },
                "Could not register the fullscreen handler");
        },
    });
}

// Files dragged over the browser's own windows are reported as dragged over the main window; a
// window that refuses the registration is left as it is.
base::Result<void> EmbeddedWebview::register_drop_targets() {
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_->QueryInterface(IID_PPV_ARGS(&controller4)))) {
        controller4->put_AllowExternalDrop(FALSE);
    }
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    drop_target_ = platform::win32::make_com_object<win32::FileDropTarget>(
        host_window_.get(), [weak](const WindowEvent& event) {
            if (const auto self = weak.lock()) {
                self->report(event);
            }
        });
    EnumChildWindows(
        host_window_.get(),
        [](HWND child, LPARAM data) -> BOOL {
            auto* self = reinterpret_cast<EmbeddedWebview*>(data);
            if (auto registration = platform::win32::DropRegistration::register_target(
                    child, self->drop_target_.Get())) {
                self->drop_registrations_.push_back(std::move(*registration));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    return {};
}

void EmbeddedWebview::fit() {
    if (!controller_) {
        return;
    }
    const RECT client = client_rect_of(main_window_);
    const RECT bounds{0, 0, client.right - client.left, client.bottom - client.top};
    controller_->put_Bounds(bounds);
    if (host_window_) {
        SetWindowPos(host_window_.get(), nullptr, 0, 0, bounds.right, bounds.bottom,
                     SWP_ASYNCWINDOWPOS | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    size_ = {static_cast<std::uint32_t>(bounds.right), static_cast<std::uint32_t>(bounds.bottom)};
}

void EmbeddedWebview::focus() {
    if (controller_) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
}

void EmbeddedWebview::release() {
    main_window_subclass_.reset();
    subscriptions_.clear();
    drop_registrations_.clear();
    drop_target_.Reset();
    webview_.Reset();
    controller_.reset();
    host_window_.release();  // goes with the main window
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

void EmbeddedWebview::evaluate_script(std::string script) {
    if (!tasks_) {
        return;
    }
    tasks_->post([weak = weak_from_this(), script = std::move(script)] {
        const auto self = weak.lock();
        if (!self || !self->webview_) {
            return;
        }
        static constexpr const char* kFailed = "Could not run a script in the web view";
        const auto completed =
            make_callback<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT result, LPCWSTR) {
                if (FAILED(result)) {
                    report_failure(platform::win32::com_error(kFailed, result));
                }
            });
        const HRESULT started = self->webview_->ExecuteScript(
            platform::win32::to_wide(script).c_str(), completed.Get());
        if (FAILED(started)) {
            report_failure(platform::win32::com_error(kFailed, started));
        }
    });
}

void EmbeddedWebview::on_theme_changed(Theme theme) {
    if (webview_) {
        set_preferred_color_scheme(webview_.Get(), theme);  // a failure changes nothing shown
    }
}

LRESULT CALLBACK EmbeddedWebview::host_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
    if (message == WM_SETFOCUS) {
        if (const HWND child = GetWindow(hwnd, GW_CHILD)) {
            SetFocus(child);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK EmbeddedWebview::main_window_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                       LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<EmbeddedWebview*>(data);
    switch (message) {
        case WM_SIZE:
            if (wparam != SIZE_MINIMIZED) {
                self->fit();
            }
            break;
        case WM_MOVE:
        case WM_MOVING:
            if (self->controller_) {
                self->controller_->NotifyParentWindowPositionChanged();
            }
            break;
        case WM_SETFOCUS:
            self->focus();
            break;
        case WM_DESTROY:
            self->release();  // removes this subclass too
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK EmbeddedWebview::task_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* tasks = reinterpret_cast<platform::win32::TaskQueue*>(data);
    if (message == tasks->message()) {
        tasks->run_pending([hwnd] { RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT); });
        return 0;
    }
    if (message == WM_NCDESTROY) {
        tasks->hand_over();
        RemoveWindowSubclass(hwnd, &EmbeddedWebview::task_subclass, id);
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace fendrel::window::webview2
