// The page side of the stand-in: events scripted in FAKE_WEBVIEW2_EVENTS and their arguments.
#include <filesystem>
#include <fstream>

#include "platform/win32/cotaskmem.hpp"
#include "standin_objects.hpp"

namespace fendrel::standin {

using platform::win32::copy_to_out;

// Handlers filed through these pairs are called from raise() when the script names the matching
// event. Tokens count up from 1 separately in each list, so a token means something only to the
// event that issued it.
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, ContentLoading,
                      ICoreWebView2ContentLoadingEventHandler, content_loading_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, NavigationCompleted,
                      ICoreWebView2NavigationCompletedEventHandler, navigation_completed_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, WebMessageReceived,
                      ICoreWebView2WebMessageReceivedEventHandler, web_message_received_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, DocumentTitleChanged,
                      ICoreWebView2DocumentTitleChangedEventHandler, document_title_changed_)
FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, ContainsFullScreenElementChanged,
                      ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                      full_screen_element_changed_)

HRESULT WebView::get_ContainsFullScreenElement(BOOL* value) {
    return read(contains_full_screen_element_ ? TRUE : FALSE, value);
}

FENDREL_STANDIN_EVENT(WebView, ICoreWebView2, WebResourceRequested,
                      ICoreWebView2WebResourceRequestedEventHandler, web_resource_requested_)

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri,
                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    if (uri == nullptr) {
        return E_INVALIDARG;
    }
    log_call("ICoreWebView2::AddWebResourceRequestedFilter",
             {{"uri", text_of(uri)}, {"context", static_cast<int>(context)}});
    // The context is logged but not kept, so the pattern is later matched against the URI alone,
    // whatever kind of resource was asked for.
    resource_filters_.emplace_back(uri);
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
    if (uri == nullptr) {
        return E_INVALIDARG;
    }
    log_call("ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds",
             {{"uri", text_of(uri)},
              {"context", static_cast<int>(context)},
              {"kinds", static_cast<std::uint32_t>(kinds)}});
    // Joins the same list as the plain filter call above; the source kinds are only logged. Adding
    // a pattern twice stores it twice, which does not raise an event twice, since one match is
    // enough.
    resource_filters_.emplace_back(uri);
    return S_OK;
}

// Returns a copy of the event in which the text $INVOKE_KEY is replaced, at any depth, by the key
// found in the scripts the program has registered so far. The program must therefore have added
// its script before the event is raised; with no key found the placeholder is replaced by nothing.
nlohmann::json WebView::with_page_values(nlohmann::json event) const {
    // The request transport script holds the key as the first quoted text after its name.
    std::string key;
    for (const std::wstring& script : scripts_) {
        const auto name = script.find(L"const invokeKey = ");
        if (name == std::wstring::npos) {
            continue;
        }
        // For a script holding const invokeKey = "abc"; the two quotes are found and the three
        // characters between them (close - open - 1) are taken. If several scripts define a key,
        // the last one wins; one without a closing quote is passed over.
        const auto open = script.find(L'"', name);
        const auto close = open == std::wstring::npos ? open : script.find(L'"', open + 1);
        if (close != std::wstring::npos) {
            key = utf8(std::wstring_view(script).substr(open + 1, close - open - 1));
        }
    }
    // A std::function rather than a plain lambda, because it calls itself for nested arrays and
    // objects. Only values are filled in; the keys of objects stay as written.
    const std::function<void(nlohmann::json&)> fill = [&](nlohmann::json& value) {
        if (value.is_string()) {
            auto text = value.get<std::string>();
            // The search goes on behind the inserted key, so a key that itself contained the
            // placeholder could not make this loop endless. The 11 below is the length of
            // $INVOKE_KEY.
            for (auto at = text.find("$INVOKE_KEY"); at != std::string::npos;
                 at = text.find("$INVOKE_KEY", at + key.size())) {
                text.replace(at, 11, key);
            }
            value = text;
        } else if (value.is_structured()) {
            for (auto& item : value) {
                fill(item);
            }
        }
    };
    fill(event);
    return event;
}

// Plays one resource request. The script must give a uri, or at() throws; the method falls back to
// GET, the headers to none and the body to an empty one.
void WebView::raise_web_resource_requested(const nlohmann::json& event) {
    const auto uri = wide(event.at("uri").get<std::string>());
    const auto method = wide(event.value("method", std::string("GET")));
    bool filtered = false;
    for (const std::wstring& filter : resource_filters_) {
        filtered = filtered || filter_matches(filter, uri);
    }
    nlohmann::json details{{"uri", utf8(uri)}, {"method", utf8(method)}};
    // Without a matching filter the handlers are not called, but the request is still logged, so
    // that a test can tell a request that was not filtered in from one that was never scripted.
    if (!filtered) {
        details["filtered"] = false;
        log_call("event:WebResourceRequested", details);
        return;
    }
    HeaderList headers;
    // Headers are scripted as an array of pairs, such as [["Accept", "text/html"]], which keeps
    // their order and lets a name occur twice, as a JSON object would not.
    for (const auto& header : event.value("headers", nlohmann::json::array())) {
        headers.emplace_back(wide(header.at(0).get<std::string>()),
                             wide(header.at(1).get<std::string>()));
    }
    const auto request = platform::win32::make_com_object<WebResourceRequest>(
        method, uri, std::move(headers), event.value("body", std::string()));
    const auto args = platform::win32::make_com_object<WebResourceRequestedEventArgs>(request);
    web_resource_requested_.raise(static_cast<ICoreWebView2*>(this), args.Get());
    // The browser's objects belong to the thread that raised the event; the answer must come
    // there too.
    args->when_answered([args, details, raising = GetCurrentThreadId()]() mutable {
        // Logged from this callback and not right after raise(), because a handler may defer its
        // answer. The captured reference keeps args alive after this function has returned, and
        // `raising` holds the id of the thread that raised the event.
        details["response"] = args->response();
        details["answeredOnRaisingThread"] = GetCurrentThreadId() == raising;
        log_call("event:WebResourceRequested", details);
    });
}

// Plays one scripted event: calls the registered handlers at once, on this thread, and then logs
// it, so that the log entry can show what the handlers decided. Returns false for a name it does
// not know, which leaves the logging to the caller.
bool WebView::raise(const nlohmann::json& scripted) {
    const nlohmann::json event = with_page_values(scripted);
    const auto name = event.at("event").get<std::string>();
    ICoreWebView2* const sender = this;
    // An event without a uri of its own concerns the page the web view is on now.
    const auto uri = event.contains("uri") ? wide(event.at("uri").get<std::string>()) : source_;
    const auto nothing = static_cast<IUnknown*>(nullptr);
    if (name == "NavigationStarting") {
        // Each start takes a new navigation id, even if it is then cancelled. ContentLoading and
        // NavigationCompleted reuse the latest id, so a script has to list them after the start
        // they belong to.
        const auto args =
            platform::win32::make_com_object<NavigationStartingEventArgs>(uri, ++navigation_id_);
        navigation_starting_.raise(sender, args.Get());
        log_call("event:NavigationStarting", {{"uri", utf8(uri)}, {"cancel", args->cancelled()}});
        // A cancelled navigation leaves the current page as it was, and later events that name no
        // uri or source go on using the old one.
        if (!args->cancelled()) {
            source_ = uri;
        }
    } else if (name == "ContentLoading") {
        const auto args = platform::win32::make_com_object<ContentLoadingEventArgs>(navigation_id_);
        content_loading_.raise(sender, args.Get());
        log_call("event:ContentLoading");
    } else if (name == "NavigationCompleted") {
        // Navigations succeed unless the script says "isSuccess": false.
        const bool success = !event.contains("isSuccess") || event.at("isSuccess").get<bool>();
        const auto args =
            platform::win32::make_com_object<NavigationCompletedEventArgs>(navigation_id_, success);
        navigation_completed_.raise(sender, args.Get());
        log_call("event:NavigationCompleted", {{"isSuccess", success}});
    } else if (name == "WebMessageReceived") {
        // A script can name another source to send a message as if from a different page;
        // otherwise the message comes from the current one.
        const auto source =
            event.contains("source") ? wide(event.at("source").get<std::string>()) : source_;
        const auto args = platform::win32::make_com_object<WebMessageReceivedEventArgs>(
            source, event.at("message"));
        web_message_received_.raise(sender, args.Get());
        log_call("event:WebMessageReceived");
    } else if (name == "NewWindowRequested") {
        const auto args = platform::win32::make_com_object<NewWindowRequestedEventArgs>(uri);
        new_window_requested_.raise(sender, args.Get());
        // The handled flag is read only now, after the handlers have had their chance to set it.
        log_call("event:NewWindowRequested", {{"uri", utf8(uri)}, {"handled", args->handled()}});
    } else if (name == "WindowCloseRequested") {
        window_close_requested_.raise(sender, nothing);
        log_call("event:WindowCloseRequested");
    } else if (name == "DocumentTitleChanged") {
        document_title_changed_.raise(sender, nothing);
        log_call("event:DocumentTitleChanged");
    } else if (name == "WebResourceRequested") {
        // Writes its own log entry, perhaps much later, when the request is answered.
        raise_web_resource_requested(event);
    } else if (name == "ContainsFullScreenElementChanged") {
        // Stored before the handlers run, because the event carries no arguments and a handler has
        // to ask get_ContainsFullScreenElement() for the new value.
        contains_full_screen_element_ = event.at("value").get<bool>();
        full_screen_element_changed_.raise(sender, nothing);
        log_call("event:ContainsFullScreenElementChanged",
                 {{"value", contains_full_screen_element_}});
    } else {
        return false;
    }
    return true;
}

HRESULT NavigationStartingEventArgs::get_Uri(LPWSTR* uri) {
    return platform::win32::copy_to_out(uri_, uri);
}
HRESULT NavigationStartingEventArgs::get_NavigationId(UINT64* id) {
    return read(id_, id);
}
bool NavigationStartingEventArgs::cancelled() const {
    return flags_.value("Cancel");
}

HRESULT ContentLoadingEventArgs::get_NavigationId(UINT64* id) {
    return read(id_, id);
}

HRESULT NavigationCompletedEventArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
    // A success has no error to report and gives UNKNOWN; every scripted failure gives the same
    // CONNECTION_ABORTED.
    return read(flags_.value("IsSuccess") ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                                          : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
                status);
}
HRESULT NavigationCompletedEventArgs::get_NavigationId(UINT64* id) {
    return read(id_, id);
}

HRESULT WebMessageReceivedEventArgs::get_Source(LPWSTR* value) {
    return platform::win32::copy_to_out(source_, value);
}
HRESULT WebMessageReceivedEventArgs::get_WebMessageAsJson(LPWSTR* value) {
    // The message is serialised as JSON, so the string hello arrives here as "hello" with its
    // quotes, while TryGetWebMessageAsString() gives the bare text.
    return platform::win32::copy_to_out(wide(message_.dump()), value);
}
HRESULT WebMessageReceivedEventArgs::TryGetWebMessageAsString(LPWSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = nullptr;
    // Only a JSON string has a plain text form; objects, numbers and the rest are refused. The
    // out-parameter has been set to null by then, so the caller is not left with a stale pointer.
    if (!message_.is_string()) {
        return E_INVALIDARG;
    }
    return platform::win32::copy_to_out(wide(message_.get<std::string>()), value);
}

HRESULT NewWindowRequestedEventArgs::get_Uri(LPWSTR* uri) {
    return platform::win32::copy_to_out(uri_, uri);
}
bool NewWindowRequestedEventArgs::handled() const {
    return flags_.value("Handled");
}

// Tells whether the step should fail in this run. The variable holds one step and a hexadecimal
// HRESULT: with controller:80004005, the step "controller" gets 0x80004005 and the other steps get
// S_OK.
HRESULT scripted_failure(std::string_view step) {
    wchar_t text[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_FAIL", text, 256);
    // Zero means unset or empty. A value too long for the buffer gives the size it would need,
    // which is 256 or more, and is ignored as well.
    if (length == 0 || length >= 256) {
        return S_OK;
    }
    const std::string failure = utf8(text);
    const auto colon = failure.find(':');
    if (colon == std::string::npos || failure.substr(0, colon) != step) {
        return S_OK;
    }
    // Text after the colon that does not begin with a hexadecimal number makes stoul throw.
    return static_cast<HRESULT>(std::stoul(failure.substr(colon + 1), nullptr, 16));
}

namespace {

// The program's top-level windows on this thread: the shell's own, not the stand-in's.
std::vector<HWND> program_windows() {
    std::vector<HWND> windows;
    // The callback has no captures, as a Windows callback needs, so the vector travels through the
    // LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            // Hidden windows and those with an owner, such as dialogs, are left out.
            if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Runs `answer` once none of `windows` is left, checking each time the program's loop turns.
void answer_once_gone(std::vector<HWND> windows, std::function<void()> answer) {
    // Each check is a task of its own that posts the next one, so the program's loop can handle
    // the close messages in between. An empty list is answered at the first turn.
    post_task([windows = std::move(windows), answer = std::move(answer)]() mutable {
        for (HWND window : windows) {
            if (IsWindow(window)) {
                // The move empties the vector this loop is walking, so the return has to follow at
                // once.
                answer_once_gone(std::move(windows), std::move(answer));
                return;
            }
        }
        log_call("hold:answered late");
        answer();
    });
}

}  // namespace

// Withholds the answer to a step and asks the program's windows to close in the meantime. With
// controller:late the answer comes once those windows are gone; any other word after the colon
// means it does not come. True tells the caller that it must not answer by itself.
bool held_back(std::string_view step, std::function<void()> late) {
    wchar_t text[64] = {};
    const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_HOLD", text, 64);
    if (length == 0 || length >= 64) {
        return false;
    }
    const std::string hold = utf8(text);
    const auto colon = hold.find(':');
    if (colon == std::string::npos || hold.substr(0, colon) != step) {
        return false;
    }
    const std::string when = hold.substr(colon + 1);
    const std::vector<HWND> windows = program_windows();
    log_call("hold", {{"step", step}, {"when", when}, {"windows", windows.size()}});
    for (HWND window : windows) {
        // Posted, not sent, so the windows handle the close only when the loop turns, after the
        // call that is being held has returned.
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (when == "late") {
        answer_once_gone(windows, std::move(late));
    }
    return true;
}

// Reads the script afresh on each call, one JSON object per line, skipping blank lines. A file
// that cannot be opened gives no events, while a malformed line throws.
std::vector<nlohmann::json> scripted_events() {
    std::vector<nlohmann::json> events;
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"FAKE_WEBVIEW2_EVENTS", path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) {
        return events;
    }
    std::ifstream file{std::filesystem::path(path)};
    std::string line;
    while (std::getline(file, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            events.push_back(nlohmann::json::parse(line));
        }
    }
    return events;
}

}  // namespace fendrel::standin
