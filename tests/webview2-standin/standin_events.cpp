// The page side of the stand-in: events scripted in FAKE_WEBVIEW2_EVENTS and their arguments.
#include <filesystem>
#include <fstream>

#include "standin_objects.hpp"
#include "window/win32/webview2/cotaskmem.hpp"

namespace fendrel::standin {

using window::webview2::copy_to_out;

namespace {

template <class Value>
HRESULT read(const Value& value, Value* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

}  // namespace

#define FENDREL_STANDIN_EVENT(Class, Interface, Event, Handler, list)             \
    HRESULT Class::add_##Event(Handler* handler, EventRegistrationToken* token) { \
        log_call(#Interface "::add_" #Event);                                     \
        return list.add(handler, token);                                          \
    }                                                                             \
    HRESULT Class::remove_##Event(EventRegistrationToken token) {                 \
        log_call(#Interface "::remove_" #Event);                                  \
        return list.remove(token);                                                \
    }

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

bool WebView::raise(const nlohmann::json& event) {
    const auto name = event.at("event").get<std::string>();
    ICoreWebView2* const sender = this;
    const auto uri = event.contains("uri") ? wide(event.at("uri").get<std::string>()) : source_;
    const auto nothing = static_cast<IUnknown*>(nullptr);
    if (name == "NavigationStarting") {
        const auto args = make_com_object<NavigationStartingEventArgs>(uri, ++navigation_id_);
        navigation_starting_.raise(sender, args.Get());
        log_call("event:NavigationStarting", {{"uri", utf8(uri)}, {"cancel", args->cancelled()}});
        if (!args->cancelled()) {
            source_ = uri;
        }
    } else if (name == "ContentLoading") {
        const auto args = make_com_object<ContentLoadingEventArgs>(navigation_id_);
        content_loading_.raise(sender, args.Get());
        log_call("event:ContentLoading");
    } else if (name == "NavigationCompleted") {
        const bool success = !event.contains("isSuccess") || event.at("isSuccess").get<bool>();
        const auto args = make_com_object<NavigationCompletedEventArgs>(navigation_id_, success);
        navigation_completed_.raise(sender, args.Get());
        log_call("event:NavigationCompleted", {{"isSuccess", success}});
    } else if (name == "WebMessageReceived") {
        const auto source =
            event.contains("source") ? wide(event.at("source").get<std::string>()) : source_;
        const auto args = make_com_object<WebMessageReceivedEventArgs>(source, event.at("message"));
        web_message_received_.raise(sender, args.Get());
        log_call("event:WebMessageReceived");
    } else if (name == "NewWindowRequested") {
        const auto args = make_com_object<NewWindowRequestedEventArgs>(uri);
        new_window_requested_.raise(sender, args.Get());
        log_call("event:NewWindowRequested", {{"uri", utf8(uri)}, {"handled", args->handled()}});
    } else if (name == "WindowCloseRequested") {
        window_close_requested_.raise(sender, nothing);
        log_call("event:WindowCloseRequested");
    } else if (name == "DocumentTitleChanged") {
        document_title_changed_.raise(sender, nothing);
        log_call("event:DocumentTitleChanged");
    } else if (name == "ContainsFullScreenElementChanged") {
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
    return copy_to_out(uri_, uri);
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
    return read(flags_.value("IsSuccess") ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                                          : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
                status);
}
HRESULT NavigationCompletedEventArgs::get_NavigationId(UINT64* id) {
    return read(id_, id);
}

HRESULT WebMessageReceivedEventArgs::get_Source(LPWSTR* value) {
    return copy_to_out(source_, value);
}
HRESULT WebMessageReceivedEventArgs::get_WebMessageAsJson(LPWSTR* value) {
    return copy_to_out(wide(message_.dump()), value);
}
HRESULT WebMessageReceivedEventArgs::TryGetWebMessageAsString(LPWSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = nullptr;
    if (!message_.is_string()) {
        return E_INVALIDARG;
    }
    return copy_to_out(wide(message_.get<std::string>()), value);
}

HRESULT NewWindowRequestedEventArgs::get_Uri(LPWSTR* uri) {
    return copy_to_out(uri_, uri);
}
bool NewWindowRequestedEventArgs::handled() const {
    return flags_.value("Handled");
}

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
