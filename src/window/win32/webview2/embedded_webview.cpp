#include "window/win32/webview2/embedded_webview.hpp"

#include <commctrl.h>

#include <utility>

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

    // Main thread: sets the answer on the request and lets the browser go on with it.
    void answer(const base::HttpResponse& response) const {
        if (auto made = make_web_resource_response(environment.Get(), response)) {
            args->put_Response(made->Get());
        }
        deferral->Complete();
    }
};

}  // namespace

base::Result<std::shared_ptr<EmbeddedWebview>> EmbeddedWebview::create(
    const window::WindowConfig& config, std::weak_ptr<WebviewHost> host,
    EmbeddedWebviewSetup setup) {
    // 1. Without a runtime the user is told where to get one.
    if (!setup.runtime_installed) {
        show_runtime_missing_dialog();
        return std::unexpected(runtime_missing_error());
    }
    const auto holder = host.lock();
    if (!holder) {
        return std::unexpected(base::Error("the web view's window is gone"));
    }
    // 2. The main thread is a single-threaded apartment; an earlier choice stands.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto webview = std::make_shared<EmbeddedWebview>(Private{}, std::move(host), holder->label(),
                                                     static_cast<HWND>(holder->native_handle()),
                                                     std::move(setup));
    // 3.
    if (auto made = webview->create_host_window(config.visible); !made) {
        return std::unexpected(std::move(made.error()));
    }
    // 4. to 6.
    if (auto made = webview->create_controller(config); !made) {
        return std::unexpected(std::move(made.error()));
    }
    // 7.
    if (auto done = webview->initialise(config); !done) {
        return std::unexpected(std::move(done.error()));
    }
    // 8. to 10.
    webview->fit();
    if (config.drag_drop_enabled) {
        webview->register_drop_targets();
    }
    if (auto done = webview->register_events(); !done) {
        return std::unexpected(std::move(done.error()));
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

EmbeddedWebview::~EmbeddedWebview() {
    // A creation that failed half-way leaves no trace in the main window.
    release();
    if (host_window_ != nullptr && IsWindow(host_window_)) {
        DestroyWindow(host_window_);
    }
}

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
    const HWND hwnd = CreateWindowExW(0, kHostWindowClass, L"",
                                      WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0U), 0,
                                      0, client.right - client.left, client.bottom - client.top,
                                      main_window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) {
        return std::unexpected(
            platform::win32::last_error("Could not create the web view host window"));
    }
    host_window_ = hwnd;
    if (!SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0,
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
            return options ? environment10->CreateCoreWebView2ControllerWithOptions(
                                 host_window_, options.Get(), handler)
                           : environment_->CreateCoreWebView2Controller(host_window_, handler);
        });
    if (!controller) {
        return std::unexpected(std::move(controller.error()));
    }
    controller_ = std::move(*controller);
    return {};
}

base::Result<void> EmbeddedWebview::initialise(const window::WindowConfig& config) {
    // 1.
    if (auto done = check(controller_->get_CoreWebView2(&webview_), "Could not get the web view");
        !done) {
        return done;
    }
    if (!webview_) {
        return std::unexpected(
            platform::win32::com_error("WebView2 gave no web view", E_UNEXPECTED));
    }
    // 2. (3. concerns coloured backgrounds, which no entry here has.)
    if (const auto host = host_.lock()) {
        if (auto done = check(set_preferred_color_scheme(webview_.Get(), host->theme()),
                              "Could not set the preferred colour scheme");
            !done) {
            return done;
        }
    }
    // 4.
    if (auto done = apply_webview_settings(webview_.Get(), config); !done) {
        return done;
    }
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    EventRegistrationToken token{};
    // 5. A page closing itself takes the web view away; the main window stays.
    if (auto done = check(
            webview_->add_WindowCloseRequested(
                make_callback<ICoreWebView2WindowCloseRequestedEventHandler>([weak](ICoreWebView2*,
                                                                                    IUnknown*) {
                    if (const auto self = weak.lock(); self && self->host_window_ != nullptr) {
                        DestroyWindow(std::exchange(self->host_window_, nullptr));
                    }
                }).Get(),
                &token),
            "Could not register the window close handler");
        !done) {
        return done;
    }
    // 6. No document-title handler: the caption keeps its own text.
    // 7. Page loads.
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
    if (auto done =
            check(webview_->add_ContentLoading(
                      make_callback<ICoreWebView2ContentLoadingEventHandler>(
                          [report_load](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                              report_load(false);
                          })
                          .Get(),
                      &token),
                  "Could not register the content loading handler");
        !done) {
        return done;
    }
    if (auto done = check(
            webview_->add_NavigationCompleted(
                make_callback<ICoreWebView2NavigationCompletedEventHandler>(
                    [report_load](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                        report_load(true);
                    })
                    .Get(),
                &token),
            "Could not register the navigation completed handler");
        !done) {
        return done;
    }
    // 8. The navigation check: an address that cannot be parsed is not asked about.
    if (auto done = check(
            webview_->add_NavigationStarting(
                make_callback<ICoreWebView2NavigationStartingEventHandler>(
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
                    })
                    .Get(),
                &token),
            "Could not register the navigation starting handler");
        !done) {
        return done;
    }
    // 9. No new windows: the request is marked handled and nothing opens.
    if (auto done =
            check(webview_->add_NewWindowRequested(
                      make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
                          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                              return args->put_Handled(TRUE);
                          })
                          .Get(),
                      &token),
                  "Could not register the new window handler");
        !done) {
        return done;
    }
    // 10. Work finished on other threads reaches the web view through the host window.
    tasks_ = std::make_shared<platform::win32::TaskQueue>(host_window_, L"Fendrel.WebviewTask");
    if (!SetWindowSubclass(host_window_, &EmbeddedWebview::task_subclass, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(tasks_.get()))) {
        return std::unexpected(
            platform::win32::last_error("Could not subclass the web view host window"));
    }
    // 11. No download handler: the browser's own prompt and folder apply.
    // 12. to 14.
    if (auto done = register_page_bridge(); !done) {
        return done;
    }
    // 15. No permission handler: the browser asks the user.
    // 16.
    const std::wstring address =
        platform::win32::to_wide(navigation_address(config.url, setup_.protocol));
    if (auto done = check(webview_->Navigate(address.c_str()), "Could not navigate"); !done) {
        return done;
    }
    // 17.
    if (!SetWindowSubclass(main_window_, &EmbeddedWebview::main_window_subclass, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
        return std::unexpected(platform::win32::last_error("Could not subclass the main window"));
    }
    main_window_subclassed_ = true;
    // 18.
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
    // 19. Browser extensions are not enabled for any entry here.
    return {};
}

base::Result<void> EmbeddedWebview::register_page_bridge() {
    const auto script_added =
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [](HRESULT, LPCWSTR) {});
    const auto add_script = [&](const std::string& text) {
        return check(webview_->AddScriptToExecuteOnDocumentCreated(
                         platform::win32::to_wide(text).c_str(), script_added.Get()),
                     "Could not add a page script");
    };
    // 12. The channel object first, then the messages posted through it.
    if (auto done = add_script(setup_.handlers.message_channel_script); !done) {
        return done;
    }
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    EventRegistrationToken token{};
    if (auto done = check(
            webview_->add_WebMessageReceived(
                make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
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
                        self->setup_.handlers.web_message(platform::win32::to_utf8(text.view()),
                                                          platform::win32::to_utf8(source.view()));
                        return S_OK;
                    })
                    .Get(),
                &token),
            "Could not register the web message handler");
        !done) {
        return done;
    }
    // 13. The shell schemes.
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
    if (auto done =
            check(webview_->add_WebResourceRequested(
                      make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
                          [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                              const auto self = weak.lock();
                              return self ? self->on_web_resource_requested(args) : S_OK;
                          })
                          .Get(),
                      &token),
                  "Could not register the web resource handler");
        !done) {
        return done;
    }
    // 14. The page bridge, in list order.
    for (const std::string& script : setup_.handlers.page_scripts) {
        if (auto done = add_script(script); !done) {
            return done;
        }
    }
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
    auto http = read_web_resource_request(request.Get());
    if (!http) {
        base::HttpResponse refused;
        refused.status = 400;
        refused.reason = http.error().message();
        auto made = make_web_resource_response(environment_.Get(), refused);
        if (!made) {
            return static_cast<HRESULT>(made.error().code().value_or(E_FAIL));
        }
        return args->put_Response(made->Get());
    }
    auto pending = std::make_shared<PendingRequest>();
    if (const HRESULT result = args->GetDeferral(&pending->deferral); FAILED(result)) {
        return result;
    }
    pending->args = args;
    pending->environment = environment_;
    pending->tasks = tasks_;
    pending->main_thread = main_thread_;
    scheme->handle(std::move(*http), [pending](base::HttpResponse response) mutable {
        const auto tasks = pending->tasks;
        tasks->post([pending = std::move(pending), response = std::move(response)] {
            pending->answer(response);
        });
    });
    return S_OK;
}

base::Result<void> EmbeddedWebview::register_events() {
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    EventRegistrationToken token{};
    const auto report = [weak](const WindowEvent& event) {
        if (const auto self = weak.lock()) {
            if (const auto host = self->host_.lock()) {
                host->report(event);
            }
        }
    };
    if (auto done =
            check(controller_->add_GotFocus(
                      make_callback<ICoreWebView2FocusChangedEventHandler>(
                          [report](ICoreWebView2Controller*, IUnknown*) { report(Focused{}); })
                          .Get(),
                      &token),
                  "Could not register the focus handler");
        !done) {
        return done;
    }
    if (auto done =
            check(controller_->add_LostFocus(
                      make_callback<ICoreWebView2FocusChangedEventHandler>(
                          [report](ICoreWebView2Controller*, IUnknown*) { report(Unfocused{}); })
                          .Get(),
                      &token),
                  "Could not register the focus handler");
        !done) {
        return done;
    }
    return check(
        webview_->add_ContainsFullScreenElementChanged(
            make_callback<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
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
                })
                .Get(),
            &token),
        "Could not register the fullscreen handler");
}

void EmbeddedWebview::register_drop_targets() {
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_.As(&controller4))) {
        controller4->put_AllowExternalDrop(FALSE);
    }
    const std::weak_ptr<EmbeddedWebview> weak = weak_from_this();
    drop_target_ = platform::win32::make_com_object<win32::FileDropTarget>(
        host_window_, [weak](const WindowEvent& event) {
            if (const auto self = weak.lock()) {
                if (const auto host = self->host_.lock()) {
                    host->report(event);
                }
            }
        });
    EnumChildWindows(
        host_window_,
        [](HWND child, LPARAM data) -> BOOL {
            auto* self = reinterpret_cast<EmbeddedWebview*>(data);
            if (SUCCEEDED(RegisterDragDrop(child, self->drop_target_.Get()))) {
                self->drop_windows_.push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

void EmbeddedWebview::fit() {
    if (!controller_) {
        return;
    }
    const RECT client = client_rect_of(main_window_);
    const RECT bounds{0, 0, client.right - client.left, client.bottom - client.top};
    controller_->put_Bounds(bounds);
    if (host_window_ != nullptr) {
        SetWindowPos(host_window_, nullptr, 0, 0, bounds.right, bounds.bottom,
                     SWP_ASYNCWINDOWPOS | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    const std::lock_guard lock(bounds_mutex_);
    size_ = {static_cast<std::uint32_t>(bounds.right), static_cast<std::uint32_t>(bounds.bottom)};
}

void EmbeddedWebview::focus() {
    if (controller_) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
}

void EmbeddedWebview::release() {
    if (main_window_subclassed_) {
        RemoveWindowSubclass(main_window_, &EmbeddedWebview::main_window_subclass, kSubclassId);
        main_window_subclassed_ = false;
    }
    for (const HWND window : std::exchange(drop_windows_, {})) {
        if (IsWindow(window)) {
            RevokeDragDrop(window);
        }
    }
    drop_target_.Reset();
    webview_.Reset();
    if (controller_) {
        controller_->Close();
        controller_.Reset();
    }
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
    const std::lock_guard lock(bounds_mutex_);
    return size_;
}

void EmbeddedWebview::evaluate_script(std::string script) {
    if (!tasks_) {
        return;
    }
    tasks_->post([weak = weak_from_this(), script = std::move(script)] {
        const auto self = weak.lock();
        if (self && self->webview_) {
            self->webview_->ExecuteScript(platform::win32::to_wide(script).c_str(), nullptr);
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
                                                       LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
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
            RemoveWindowSubclass(hwnd, &EmbeddedWebview::main_window_subclass, id);
            self->main_window_subclassed_ = false;
            self->release();
            self->host_window_ = nullptr;  // goes with the main window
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
        RemoveWindowSubclass(hwnd, &EmbeddedWebview::task_subclass, id);
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace fendrel::window::webview2
