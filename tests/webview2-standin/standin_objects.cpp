/*
 * Implements COM objects that answer the program in place of the WebView2 runtime and log what it
 * asks of them. An Environment makes a Controller, which owns a WebView and a real child window
 * for the browser. Results go through post_task, so handlers run after the call that took them has
 * returned. Each Navigate posts a run of the scripted events, which drive the program's handlers
 * and its top-level window. Two process-wide counters tell a scripted close when enough scripts
 * have completed or responses have been refused.
 */
#include "standin_objects.hpp"

#include <atomic>
#include <thread>

#include "platform/win32/cotaskmem.hpp"

namespace fendrel::standin {

using platform::win32::copy_to_out;

namespace {

nlohmann::json rect_json(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Script runs whose completion the program has been told of, across every web view.
std::atomic<int> completed_scripts{0};
// Responses refused by a scripted failure, for a close that waits on a request left unanswered.
std::atomic<int> refused_responses{0};

}  // namespace

// The lookup throws for a name not in the map, so a flag needs a value before it is first read.
HRESULT Flags::get(const char* name, BOOL* value) const {
    return read(values_.at(name) ? TRUE : FALSE, value);
}

HRESULT Flags::put(const char* interface_name, const char* name, BOOL value) {
    // Any non-zero BOOL counts as true, so what is read back is exactly TRUE or FALSE.
    values_[name] = value != FALSE;
    log_call(std::string(interface_name) + "::put_" + name, {{"value", value != FALSE}});
    return S_OK;
}

HRESULT Settings::get_UserAgent(LPWSTR* value) {
    return platform::win32::copy_to_out(user_agent_, value);
}
HRESULT Settings::put_UserAgent(LPCWSTR value) {
    user_agent_ = platform::win32::view_of(value);
    log_call("ICoreWebView2Settings2::put_UserAgent", {{"value", text_of(value)}});
    return S_OK;
}

HRESULT Profile::get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) {
    return read(scheme_, value);
}
HRESULT Profile::put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) {
    scheme_ = value;
    log_call("ICoreWebView2Profile::put_PreferredColorScheme",
             {{"value", static_cast<int>(value)}});
    return S_OK;
}

HRESULT ControllerOptions::get_ProfileName(LPWSTR* value) {
    return platform::win32::copy_to_out(profile_name_, value);
}
HRESULT ControllerOptions::put_ProfileName(LPCWSTR value) {
    profile_name_ = platform::win32::view_of(value);
    log_call("ICoreWebView2ControllerOptions::put_ProfileName", {{"value", text_of(value)}});
    return S_OK;
}

// Hands out the same object each time, so a setting put through one reference is seen through
// another.
HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
    return hand_out(settings_, settings);
}
HRESULT WebView::get_Source(LPWSTR* uri) {
    return platform::win32::copy_to_out(source_, uri);
}
HRESULT WebView::Navigate(LPCWSTR uri) {
    if (uri == nullptr) {
        return E_INVALIDARG;
    }
    log_call("ICoreWebView2::Navigate", {{"uri", text_of(uri)}});
    // The source changes at once, before any event is raised, so a handler that asks for it
    // already gets the new address.
    source_ = uri;
    if (after_navigate_) {
        // Posted, not called: Navigate returns first, and handlers the program adds before the
        // task runs still get the events.
        post_task(after_navigate_);
    }
    return S_OK;
}
HRESULT WebView::get_Profile(ICoreWebView2Profile** value) {
    return hand_out(profile_, value);
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    scripts_.emplace_back(platform::win32::view_of(javaScript));
    // The id is the script's place in the list, counted from 1.
    const std::wstring id = std::to_wstring(scripts_.size());
    log_call("ICoreWebView2::AddScriptToExecuteOnDocumentCreated",
             {{"script", text_of(javaScript)}, {"id", utf8(id)}});
    if (handler != nullptr) {
        // Keeps the handler alive until the answer is delivered, as the caller may release its own
        // reference once this call returns.
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
        const HRESULT result = scripted_failure("page_script");
        // Only the first script is held: the program waits for all of them.
        if (scripts_.size() == 1 &&
            held_back("page_script", [held, id] { held->Invoke(S_OK, id.c_str()); })) {
            return S_OK;
        }
        post_task(
            [held, id, result] { held->Invoke(result, SUCCEEDED(result) ? id.c_str() : nullptr); });
    }
    return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR javaScript,
                               ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    log_call("ICoreWebView2::ExecuteScript", {{"script", text_of(javaScript)}});
    if (handler != nullptr) {
        ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
        // The failure is looked up at the time of the call, not when the answer is delivered.
        const HRESULT result = scripted_failure("execute_script");
        post_task([held, result] {
            // A successful run reports the JSON text null as its value, whatever the script was; a
            // failed one passes no text.
            held->Invoke(result, SUCCEEDED(result) ? L"null" : nullptr);
            // Counted after the handler returns, so a close waiting for this run cannot come
            // before the program has dealt with its result. Runs without a handler are not
            // counted.
            ++completed_scripts;
        });
    }
    return S_OK;
}

// Each event keeps its own list with its own token count, so tokens of different events can be
// equal and are good only for the event that gave them.
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, NavigationStarting,
                      ICoreWebView2NavigationStartingEventHandler, navigation_starting_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, NewWindowRequested,
                      ICoreWebView2NewWindowRequestedEventHandler, new_window_requested_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, WindowCloseRequested,
                      ICoreWebView2WindowCloseRequestedEventHandler, window_close_requested_)

Controller::Controller(HWND parent) : parent_(parent) {
    // Ties the scripted events to navigation: they are raised anew after every Navigate of this
    // web view.
    webview_->set_after_navigate([this] { raise_scripted_events(); });
    // Registered once per process, as a second registration of the same class name would fail. The
    // atom is 0 on failure, and then no browser window is made.
    static const ATOM browser_class = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &Controller::browser_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"FendrelWebView2StandinBrowser";
        return RegisterClassW(&window_class);
    }();
    if (browser_class != 0) {
        RECT client{};
        GetClientRect(parent, &client);
        browser_window_ = CreateWindowExW(0, L"FendrelWebView2StandinBrowser", L"",
                                          WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                          parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Set only after creation, so messages sent while the window is being made find no
        // controller and get the default handling. The pointer holds no reference; the destructor
        // clears it.
        SetWindowLongPtrW(browser_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

Controller::~Controller() {
    // The program may keep the web view longer than its controller; from here on its Navigate
    // posts nothing.
    webview_->set_after_navigate(nullptr);
    // The window may already have gone with its parent or in Close(). If it still stands, clearing
    // the pointer sends its later messages to the default handling.
    if (IsWindow(browser_window_)) {
        SetWindowLongPtrW(browser_window_, GWLP_USERDATA, 0);
    }
    if (other_window_ != nullptr) {
        DestroyWindow(other_window_);
    }
}

LRESULT CALLBACK Controller::browser_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
    auto* const controller = reinterpret_cast<Controller*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (controller != nullptr && (message == WM_SETFOCUS || message == WM_KILLFOCUS)) {
        // A focus handler may release the last outside reference, so the controller is held until
        // the handlers are done.
        const ComPtr<Controller> held(controller);
        ICoreWebView2Controller* const sender = controller;
        const bool gained = message == WM_SETFOCUS;
        log_call("browser:focus", {{"gained", gained}});
        (gained ? controller->got_focus_ : controller->lost_focus_)
            .raise(sender, static_cast<IUnknown*>(nullptr));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Controller::raise_scripted_events() {
    // Held: a handler may release the last outside reference.
    const ComPtr<Controller> self(this);
    ICoreWebView2Controller* const sender = this;
    // The host window may be a child, while minimising, moving and closing concern the top-level
    // window. It is looked up once, before a handler can destroy the host, so that its handle can
    // still be tested afterwards.
    const HWND top = GetAncestor(parent_, GA_ROOT);
    for (const auto& event : scripted_events()) {
        // Throws when the entry has no "event" field, so every scripted entry must name one.
        const auto name = event.at("event").get<std::string>();
        if (name == "GotFocus") {
            got_focus_.raise(sender, static_cast<IUnknown*>(nullptr));
            // Logged after the handlers, so the calls they make stand before this line in the log.
            // Real focus changes in browser_procedure are logged the other way round.
            log_call("event:GotFocus");
        } else if (name == "LostFocus") {
            lost_focus_.raise(sender, static_cast<IUnknown*>(nullptr));
            log_call("event:LostFocus");
        } else if (name == "ShowWindow") {
            // The user minimises, maximises or restores the window (ShowWindow's command).
            const int command = event.at("command").get<int>();
            ShowWindow(top, command);
            RECT client{};
            // ShowWindow has already resized the window, so this is the new client size; a client
            // rectangle starts at 0, 0, which makes right and bottom its width and height.
            GetClientRect(top, &client);
            log_call("event:ShowWindow",
                     {{"command", command}, {"client", {client.right, client.bottom}}});
        } else if (name == "Deactivate") {
            // The user switches to another program's window.
            if (other_window_ == nullptr) {
                // Made once and used again by later Deactivate events. It belongs to this thread
                // because SetActiveWindow works only on windows of the calling thread's message
                // queue.
                other_window_ = CreateWindowExW(
                    0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                    240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            }
            SetActiveWindow(other_window_);
            // Read back, so the log tells whether the switch took effect and not merely that it
            // was asked for.
            log_call("event:Deactivate", {{"active", GetActiveWindow() == other_window_}});
        } else if (name == "Activate") {
            // And back to the shell.
            SetActiveWindow(top);
            log_call("event:Activate", {{"active", GetActiveWindow() == top}});
        } else if (name == "ReadWindow") {
            // The window's state as the user sees it: maximised, framed, covering its monitor.
            RECT window{};
            GetWindowRect(top, &window);
            MONITORINFO monitor{};
            // GetMonitorInfoW fails unless the size is filled in first.
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor);
            // WS_CAPTION is made of two style bits, so the whole mask is compared: a window with
            // only a border has no caption. rcMonitor includes the taskbar, so a window filling
            // just the work area does not count as covering.
            const auto style = GetWindowLongW(top, GWL_STYLE);
            log_call("window",
                     {{"maximised", IsZoomed(top) != FALSE},
                      {"caption", (style & WS_CAPTION) == WS_CAPTION},
                      {"coversMonitor", EqualRect(&window, &monitor.rcMonitor) != FALSE}});
        } else if (name == "MoveWindow") {
            // The user drags the window elsewhere on the screen.
            log_call("event:MoveWindow");
            // Logged before the move, because SetWindowPos notifies the window before it returns
            // and the program's reactions should follow the event in the log. SWP_NOSIZE makes the
            // two zeros for the size unused.
            SetWindowPos(top, nullptr, event.at("x").get<int>(), event.at("y").get<int>(), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (name == "ReadDropTargets") {
            // Whether the browser's own window takes drops through the program's target, as
            // OLE marks a window it registered.
            log_call("dropTargets",
                     {{"browserWindow",
                       GetPropW(browser_window_, L"OleDropTargetInterface") != nullptr}});
        } else if (name == "CloseWindow") {
            // Later, from another thread, as a user would close the window once the page has
            // its answers: when every request the program deferred has been answered (for a
            // minute at most), so that no answer is cut off by the close however busy the
            // machine is. With "afterScripts", also once that many script runs have been
            // completed to the program. With "afterRefusedResponses", once that many responses
            // have been refused instead of once every request is answered: a request the
            // program rightly leaves unanswered would hold the close for the whole minute.
            log_call("event:CloseWindow");
            // Both default to 0, which leaves only the wait for unanswered requests.
            const int scripts = event.value("afterScripts", 0);
            const int refusals = event.value("afterRefusedResponses", 0);
            // Waiting on this thread would stall the message queue that delivers the answers. The
            // thread copies the window handle and the two counts and does not touch the
            // controller, which may be gone before it ends.
            std::thread([top, scripts, refusals] {
                const ULONGLONG give_up = GetTickCount64() + 60000;
                // With "afterRefusedResponses" at 2, it waits while fewer than 2 are refused and
                // ignores unanswered requests. The script count must be reached in either case.
                const auto waiting = [&] {
                    const bool answers =
                        refusals > 0 ? refused_responses < refusals : unanswered_requests() > 0;
                    return answers || completed_scripts < scripts;
                };
                while (waiting() && GetTickCount64() < give_up) {
                    Sleep(20);
                }
                // Sent even when the minute has run out, so the program is closed in the end.
                // Posting works from another thread and does not wait for the window to handle it.
                PostMessageW(top, WM_CLOSE, 0, 0);
            }).detach();
        } else if (!webview_->raise(event)) {
            // Neither this chain nor the web view knew the name, so the whole entry is logged.
            // When the web view did raise it, the chain goes on, so the WindowCloseRequested
            // branch runs only after that event has been raised.
            log_call("event:unknown", {{"event", event}});
        } else if (name == "WindowCloseRequested") {
            // What the program's answer left standing.
            log_call("windows", {{"hostWindowExists", IsWindow(parent_) != FALSE},
                                 {"topLevelWindowExists", IsWindow(top) != FALSE}});
        }
    }
}

HRESULT Controller::get_Bounds(RECT* bounds) {
    return read(bounds_, bounds);
}
HRESULT Controller::put_Bounds(RECT bounds) {
    // Kept for get_Bounds and the log; the browser window itself is not resized here.
    bounds_ = bounds;
    log_call("ICoreWebView2Controller::put_Bounds", {{"value", rect_json(bounds)}});
    return S_OK;
}
HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    log_call("ICoreWebView2Controller::MoveFocus", {{"reason", static_cast<int>(reason)}});
    // As the browser does: the keyboard focus goes to its window.
    if (IsWindow(browser_window_)) {
        // Windows sends WM_SETFOCUS during this call, so browser_procedure runs the GotFocus
        // handlers before MoveFocus returns.
        SetFocus(browser_window_);
    }
    return S_OK;
}
FENDREL_STANDIN_EVENT(Controller, ICoreWebView2Controller, GotFocus,
                      ICoreWebView2FocusChangedEventHandler, got_focus_)
FENDREL_STANDIN_EVENT(Controller, ICoreWebView2Controller, LostFocus,
                      ICoreWebView2FocusChangedEventHandler, lost_focus_)

HRESULT Controller::get_ParentWindow(HWND* parent) {
    return read(parent_, parent);
}
HRESULT Controller::Close() {
    log_call("ICoreWebView2Controller::Close");
    // The window may already have been destroyed along with its parent.
    if (browser_window_ != nullptr && IsWindow(browser_window_)) {
        DestroyWindow(browser_window_);
    }
    // With the handle cleared, a second Close only logs, and MoveFocus no longer moves the focus.
    browser_window_ = nullptr;
    return S_OK;
}
HRESULT Controller::NotifyParentWindowPositionChanged() {
    log_call("ICoreWebView2Controller::NotifyParentWindowPositionChanged");
    return S_OK;
}
HRESULT Controller::get_CoreWebView2(ICoreWebView2** webview) {
    return hand_out(webview_, webview);
}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    // Both ways of creating a controller share one path and one log name; without options the log
    // entry has no profile fields.
    return CreateCoreWebView2ControllerWithOptions(parent, nullptr, handler);
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
    return platform::win32::copy_to_out(standin_version, version);
}

HRESULT Environment::get_UserDataFolder(LPWSTR* value) {
    return platform::win32::copy_to_out(user_data_folder_, value);
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
    // "response" refuses responses with content or headers; "any_response" refuses them all.
    const bool bare = content == nullptr && platform::win32::view_of(headers).empty();
    // A response with neither content nor headers passes this failure, so a script can refuse full
    // answers and still let a bare status through.
    if (const HRESULT failure = scripted_failure("response"); FAILED(failure) && !bare) {
        // Counted for a scripted close that waits for refusals.
        ++refused_responses;
        return failure;
    }
    if (const HRESULT failure = scripted_failure("any_response"); FAILED(failure)) {
        ++refused_responses;
        return failure;
    }
    // hand_out adds the caller's reference before the temporary one is dropped, so the caller ends
    // up as the only owner.
    return hand_out(
        platform::win32::make_com_object<WebResourceResponse>(
            ComPtr<IStream>(content), status, std::wstring(platform::win32::view_of(reason)),
            std::wstring(platform::win32::view_of(headers))),
        response);
}

HRESULT Environment::CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** value) {
    log_call("ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions");
    return hand_out(platform::win32::make_com_object<ControllerOptions>(), value);
}

HRESULT Environment::CreateCoreWebView2ControllerWithOptions(
    HWND parent, ICoreWebView2ControllerOptions* options,
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    if (handler == nullptr) {
        return E_POINTER;
    }
    nlohmann::json details{{"parentIsWindow", IsWindow(parent) != FALSE}};
    // Read back through the interface, so the log shows what the options object holds at the time
    // of this call.
    if (options != nullptr) {
        platform::win32::CoTaskMemOutString profile;
        BOOL in_private = FALSE;
        options->get_ProfileName(profile.put());
        options->get_IsInPrivateModeEnabled(&in_private);
        details["profileName"] = utf8(profile.view());
        details["isInPrivateModeEnabled"] = in_private != FALSE;
    }
    // Logged before the parent is checked, so a call with a dead window is on record too. That
    // call fails directly and its handler is not invoked.
    log_call("ICoreWebView2Environment::CreateCoreWebView2Controller", details);
    if (!IsWindow(parent)) {
        return E_INVALIDARG;
    }
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    // A late answer finds its parent window gone, as a runtime does.
    if (held_back("controller", [held] { held->Invoke(E_INVALIDARG, nullptr); })) {
        return S_OK;
    }
    post_task([held, parent] {
        // Looked up when the answer is delivered, unlike the script failures, which are looked up
        // during the call.
        if (const HRESULT failure = scripted_failure("controller"); FAILED(failure)) {
            held->Invoke(failure, nullptr);
            return;
        }
        // The task drops its own reference after Invoke, so the controller lives on only if the
        // handler kept one.
        const auto controller = platform::win32::make_com_object<Controller>(parent);
        held->Invoke(S_OK, controller.Get());
    });
    return S_OK;
}

}  // namespace fendrel::standin
