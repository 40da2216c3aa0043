#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "standin_com.hpp"
#include "standin_defaults.hpp"
#include "standin_log.hpp"
#include "standin_resources.hpp"

// The stand-in runtime's objects: they remember what they are told, log every call, and answer
// asynchronously through the calling thread's messages, as the runtime does.
namespace fendrel::standin {

// BOOL properties kept by name.
class Flags {
  public:
    explicit Flags(std::map<std::string, bool> initial) : values_(std::move(initial)) {}
    HRESULT get(const char* name, BOOL* value) const;
    HRESULT put(const char* interface_name, const char* name, BOOL value);
    bool value(const char* name) const { return values_.at(name); }

  private:
    std::map<std::string, bool> values_;
};

#define FENDREL_STANDIN_FLAG(Interface, Name)                    \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
        return flags_.get(#Name, value);                         \
    }                                                            \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
        return flags_.put(#Interface, #Name, value);             \
    }

#define FENDREL_STANDIN_READ_ONLY_FLAG(Name)                     \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
        return flags_.get(#Name, value);                         \
    }

class Settings final
    : public ComObjectOn<Settings, DefaultICoreWebView2Settings9, ICoreWebView2Settings,
                         ICoreWebView2Settings2, ICoreWebView2Settings3, ICoreWebView2Settings4,
                         ICoreWebView2Settings5, ICoreWebView2Settings6, ICoreWebView2Settings7,
                         ICoreWebView2Settings8, ICoreWebView2Settings9> {
  public:
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, IsScriptEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, IsWebMessageEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, AreDefaultScriptDialogsEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, IsStatusBarEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, AreDevToolsEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, AreDefaultContextMenusEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, AreHostObjectsAllowed)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, IsZoomControlEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings, IsBuiltInErrorPageEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings3, AreBrowserAcceleratorKeysEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings4, IsPasswordAutosaveEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings4, IsGeneralAutofillEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings5, IsPinchZoomEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings6, IsSwipeNavigationEnabled)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings8, IsReputationCheckingRequired)
    FENDREL_STANDIN_FLAG(ICoreWebView2Settings9, IsNonClientRegionSupportEnabled)
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;

  private:
    Flags flags_{{{"IsScriptEnabled", true},
                  {"IsWebMessageEnabled", true},
                  {"AreDefaultScriptDialogsEnabled", true},
                  {"IsStatusBarEnabled", true},
                  {"AreDevToolsEnabled", true},
                  {"AreDefaultContextMenusEnabled", true},
                  {"AreHostObjectsAllowed", true},
                  {"IsZoomControlEnabled", true},
                  {"IsBuiltInErrorPageEnabled", true},
                  {"AreBrowserAcceleratorKeysEnabled", true},
                  {"IsPasswordAutosaveEnabled", false},
                  {"IsGeneralAutofillEnabled", true},
                  {"IsPinchZoomEnabled", true},
                  {"IsSwipeNavigationEnabled", true},
                  {"IsReputationCheckingRequired", true},
                  {"IsNonClientRegionSupportEnabled", false}}};
    std::wstring user_agent_ = L"Mozilla/5.0 (stand-in)";
};

class Profile final
    : public ComObjectOn<Profile, DefaultICoreWebView2Profile, ICoreWebView2Profile> {
  public:
    HRESULT STDMETHODCALLTYPE
    get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) override;
    HRESULT STDMETHODCALLTYPE
    put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override;

  private:
    COREWEBVIEW2_PREFERRED_COLOR_SCHEME scheme_ = COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO;
};

class ControllerOptions final
    : public ComObjectOn<ControllerOptions, DefaultICoreWebView2ControllerOptions3,
                         ICoreWebView2ControllerOptions, ICoreWebView2ControllerOptions2,
                         ICoreWebView2ControllerOptions3> {
  public:
    HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) override;
    FENDREL_STANDIN_FLAG(ICoreWebView2ControllerOptions, IsInPrivateModeEnabled)

  private:
    Flags flags_{{{"IsInPrivateModeEnabled", false}}};
    std::wstring profile_name_;
};

class NavigationStartingEventArgs final
    : public ComObjectOn<NavigationStartingEventArgs,
                         DefaultICoreWebView2NavigationStartingEventArgs,
                         ICoreWebView2NavigationStartingEventArgs> {
  public:
    NavigationStartingEventArgs(std::wstring uri, UINT64 id) : uri_(std::move(uri)), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;
    FENDREL_STANDIN_FLAG(ICoreWebView2NavigationStartingEventArgs, Cancel)
    FENDREL_STANDIN_READ_ONLY_FLAG(IsUserInitiated)
    FENDREL_STANDIN_READ_ONLY_FLAG(IsRedirected)
    bool cancelled() const;

  private:
    std::wstring uri_;
    UINT64 id_;
    Flags flags_{{{"Cancel", false}, {"IsUserInitiated", false}, {"IsRedirected", false}}};
};

class ContentLoadingEventArgs final
    : public ComObjectOn<ContentLoadingEventArgs, DefaultICoreWebView2ContentLoadingEventArgs,
                         ICoreWebView2ContentLoadingEventArgs> {
  public:
    explicit ContentLoadingEventArgs(UINT64 id) : id_(id) {}
    FENDREL_STANDIN_READ_ONLY_FLAG(IsErrorPage)
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

  private:
    UINT64 id_;
    Flags flags_{{{"IsErrorPage", false}}};
};

class NavigationCompletedEventArgs final
    : public ComObjectOn<NavigationCompletedEventArgs,
                         DefaultICoreWebView2NavigationCompletedEventArgs,
                         ICoreWebView2NavigationCompletedEventArgs> {
  public:
    NavigationCompletedEventArgs(UINT64 id, bool success)
        : id_(id), flags_({{"IsSuccess", success}}) {}
    FENDREL_STANDIN_READ_ONLY_FLAG(IsSuccess)
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

  private:
    UINT64 id_;
    Flags flags_;
};

class WebMessageReceivedEventArgs final
    : public ComObjectOn<WebMessageReceivedEventArgs,
                         DefaultICoreWebView2WebMessageReceivedEventArgs,
                         ICoreWebView2WebMessageReceivedEventArgs> {
  public:
    WebMessageReceivedEventArgs(std::wstring source, nlohmann::json message)
        : source_(std::move(source)), message_(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

  private:
    std::wstring source_;
    nlohmann::json message_;
};

class NewWindowRequestedEventArgs final
    : public ComObjectOn<NewWindowRequestedEventArgs,
                         DefaultICoreWebView2NewWindowRequestedEventArgs,
                         ICoreWebView2NewWindowRequestedEventArgs> {
  public:
    explicit NewWindowRequestedEventArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
    FENDREL_STANDIN_FLAG(ICoreWebView2NewWindowRequestedEventArgs, Handled)
    FENDREL_STANDIN_READ_ONLY_FLAG(IsUserInitiated)
    bool handled() const;

  private:
    std::wstring uri_;
    Flags flags_{{{"Handled", false}, {"IsUserInitiated", true}}};
};

class WebView final
    : public ComObjectOn<WebView, DefaultICoreWebView2_22, ICoreWebView2, ICoreWebView2_2,
                         ICoreWebView2_3, ICoreWebView2_4, ICoreWebView2_5, ICoreWebView2_6,
                         ICoreWebView2_7, ICoreWebView2_8, ICoreWebView2_9, ICoreWebView2_10,
                         ICoreWebView2_11, ICoreWebView2_12, ICoreWebView2_13, ICoreWebView2_14,
                         ICoreWebView2_15, ICoreWebView2_16, ICoreWebView2_17, ICoreWebView2_18,
                         ICoreWebView2_19, ICoreWebView2_20, ICoreWebView2_21, ICoreWebView2_22> {
  public:
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) override;
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE
    add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                           EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE
    add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                           EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE
    add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                             EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                 EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE
    add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                            EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE
    add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                           EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE
    add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                             EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
        EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE
    remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE
    AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
    HRESULT STDMETHODCALLTYPE
    add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                             EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override;

    // Raises one scripted event of the page (FAKE_WEBVIEW2_EVENTS); false when it is not one of
    // the web view's own.
    bool raise(const nlohmann::json& event);
    // What runs, through the message queue, after each Navigate.
    void set_after_navigate(std::function<void()> after) { after_navigate_ = std::move(after); }

  private:
    ComPtr<Settings> settings_ = platform::win32::make_com_object<Settings>();
    ComPtr<Profile> profile_ = platform::win32::make_com_object<Profile>();
    // Fills in what only the page's scripts know: "$INVOKE_KEY" in any text of the event.
    nlohmann::json with_page_values(nlohmann::json event) const;
    void raise_web_resource_requested(const nlohmann::json& event);

    std::wstring source_ = L"about:blank";
    std::vector<std::wstring> scripts_;
    std::vector<std::wstring> resource_filters_;
    HandlerList<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
    HandlerList<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
    HandlerList<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
    HandlerList<ICoreWebView2WindowCloseRequestedEventHandler> window_close_requested_;
    HandlerList<ICoreWebView2ContentLoadingEventHandler> content_loading_;
    HandlerList<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
    HandlerList<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
    HandlerList<ICoreWebView2DocumentTitleChangedEventHandler> document_title_changed_;
    HandlerList<ICoreWebView2ContainsFullScreenElementChangedEventHandler>
        full_screen_element_changed_;
    std::function<void()> after_navigate_;
    UINT64 navigation_id_ = 0;
    bool contains_full_screen_element_ = false;
};

// The events scripted for the stand-in, one JSON object per line of the file named by
// FAKE_WEBVIEW2_EVENTS: {"event": "NavigationStarting", "uri": "..."}, "ContentLoading",
// {"event": "NavigationCompleted", "isSuccess": true}, {"event": "WebMessageReceived", "source":
// "...", "message": <JSON>}, {"event": "NewWindowRequested", "uri": "..."},
// "WindowCloseRequested", "DocumentTitleChanged", {"event": "ContainsFullScreenElementChanged",
// "value": true}, "GotFocus", "LostFocus", {"event": "WebResourceRequested", "method": "POST",
// "uri": "...", "headers": [["Name", "value"], ...], "body": "..."}, {"event": "ShowWindow",
// "command": 6}, which shows the web view's top-level window as ShowWindow's command says and
// logs its client size, "ReadWindow", which logs the window's state, {"event": "MoveWindow",
// "x": 10, "y": 20}, which moves the top-level window there, "ReadDropTargets", which logs
// whether the browser's window has a drop target registered, "Deactivate" and
// "Activate", which switch to another program's window and back, and {"event": "CloseWindow",
// "afterScripts": 1}, which closes the web view's top-level window from another thread once
// every deferred request is answered (and that many script runs completed). Any
// "$INVOKE_KEY" in their texts becomes the invoke key of the page scripts. They are raised after
// each Navigate, through the message queue.
std::vector<nlohmann::json> scripted_events();

class Controller final : public ComObjectOn<Controller, DefaultICoreWebView2Controller4,
                                            ICoreWebView2Controller, ICoreWebView2Controller2,
                                            ICoreWebView2Controller3, ICoreWebView2Controller4> {
  public:
    explicit Controller(HWND parent);
    ~Controller();

    FENDREL_STANDIN_FLAG(ICoreWebView2Controller, IsVisible)
    FENDREL_STANDIN_FLAG(ICoreWebView2Controller4, AllowExternalDrop)
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                           EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                            EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;

    // Raises the scripted events, in order, on the controller and its web view.
    void raise_scripted_events();

  private:
    // The browser window's focus changes, raised as the controller's focus events.
    static LRESULT CALLBACK browser_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam);

    HWND parent_;
    // The browser's own window inside the host, as the runtime makes one.
    HWND browser_window_ = nullptr;
    Flags flags_{{{"IsVisible", true}, {"AllowExternalDrop", true}}};
    RECT bounds_{};
    ComPtr<WebView> webview_ = platform::win32::make_com_object<WebView>();
    HandlerList<ICoreWebView2FocusChangedEventHandler> got_focus_;
    HandlerList<ICoreWebView2FocusChangedEventHandler> lost_focus_;
    // Another program's window, made active in place of the shell's by the scripted events.
    HWND other_window_ = nullptr;
};

class Environment final
    : public ComObjectOn<
          Environment, DefaultICoreWebView2Environment10, ICoreWebView2Environment,
          ICoreWebView2Environment2, ICoreWebView2Environment3, ICoreWebView2Environment4,
          ICoreWebView2Environment5, ICoreWebView2Environment6, ICoreWebView2Environment7,
          ICoreWebView2Environment8, ICoreWebView2Environment9, ICoreWebView2Environment10> {
  public:
    explicit Environment(std::wstring user_data_folder)
        : user_data_folder_(std::move(user_data_folder)) {}

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
    HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** value) override;
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override;
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
        HWND parent, ICoreWebView2ControllerOptions* options,
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;

  private:
    std::wstring user_data_folder_;
};

// A failure the stand-in is told to report, through FAKE_WEBVIEW2_FAIL ("environment:0x80070005"
// or "controller:0x8007139F"): S_OK when the step is not named.
HRESULT scripted_failure(std::string_view step);

// A completion the stand-in is told to hold back, through FAKE_WEBVIEW2_HOLD
// ("<step>:<when>", the step one of environment, controller, page_script): it closes the
// program's top-level windows instead, as a user who gives up waiting does, and then answers
// "late" (once the windows are gone, with `late`) or "never". False when the step is not named:
// the caller answers as usual.
bool held_back(std::string_view step, std::function<void()> late);

// The version the stand-in reports, matching its version resource.
inline constexpr const wchar_t* standin_version = L"120.0.2210.61";

}  // namespace fendrel::standin
