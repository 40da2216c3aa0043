/*
 * Applies a window entry's choices to a web view's settings, and separately passes the window's
 * theme to the browser profile. The base settings come first, then the newer interfaces, each
 * queried and skipped when absent. The first setter that fails ends the work with an error naming
 * the setting; settings made before it stay in place.
 */
#include "window/win32/webview2/webview_settings.hpp"

#include <wrl/client.h>

#include "platform/win32/system_error.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

// Completes the message with the setting's name, as in "Could not set zoom control", and lets
// success codes through.
base::Result<void> check(HRESULT result, const char* what) {
    if (FAILED(result)) {
        return std::unexpected(
            platform::win32::com_error(std::string("Could not set ") + what, result));
    }
    return {};
}

// The newer settings interface, or null when the runtime predates it.
template <class Interface>
ComPtr<Interface> optional_settings(const ComPtr<ICoreWebView2Settings>& settings) {
    ComPtr<Interface> newer;
    // Any failure of the query counts as an absent interface, so callers test for null and do not
    // report an error.
    if (FAILED(settings.As(&newer))) {
        return nullptr;
    }
    return newer;
}

}  // namespace

base::Result<void> apply_webview_settings(ICoreWebView2* webview,
                                          const window::WindowConfig& config) {
    ComPtr<ICoreWebView2Settings> settings;
    // E_POINTER stands in when the call succeeds without giving an object, so that the error
    // carries a failure code.
    if (const HRESULT result = webview->get_Settings(&settings); FAILED(result) || !settings) {
        return std::unexpected(platform::win32::com_error("Could not get the WebView2 settings",
                                                          FAILED(result) ? result : E_POINTER));
    }
    // One value drives both zoom control and, further down, pinch zoom, so the two cannot disagree
    // on a runtime that has both.
    const BOOL zoom = config.zoom_hotkeys_enabled ? TRUE : FALSE;
    if (auto done = check(settings->put_IsStatusBarEnabled(FALSE), "the status bar"); !done) {
        return done;
    }
    if (auto done = check(settings->put_AreDefaultContextMenusEnabled(TRUE), "context menus");
        !done) {
        return done;
    }
    if (auto done = check(settings->put_IsZoomControlEnabled(zoom), "zoom control"); !done) {
        return done;
    }
    if (auto done = check(settings->put_AreDevToolsEnabled(config.devtools.value_or(false)),
                          "developer tools");
        !done) {
        return done;
    }
    if (auto done = check(settings->put_IsScriptEnabled(config.javascript_disabled ? FALSE : TRUE),
                          "scripts");
        !done) {
        return done;
    }
    // Without an entry the setter is not called, which leaves the runtime's own user agent. The
    // converted string is a temporary that lives until the call ends.
    if (config.user_agent) {
        if (const auto settings2 = optional_settings<ICoreWebView2Settings2>(settings)) {
            if (auto done = check(
                    settings2->put_UserAgent(platform::win32::to_wide(*config.user_agent).c_str()),
                    "the user agent");
                !done) {
                return done;
            }
        }
    }
    // Browser accelerator keys stay on: no entry turns them off.
    if (const auto settings4 = optional_settings<ICoreWebView2Settings4>(settings)) {
        if (auto done = check(settings4->put_IsGeneralAutofillEnabled(
                                  config.general_autofill_enabled ? TRUE : FALSE),
                              "general autofill");
            !done) {
            return done;
        }
    }
    // Queried from the base settings object and not from settings4, so one missing interface does
    // not by itself skip the ones after it.
    if (const auto settings5 = optional_settings<ICoreWebView2Settings5>(settings)) {
        if (auto done = check(settings5->put_IsPinchZoomEnabled(zoom), "pinch zoom"); !done) {
            return done;
        }
    }
    if (const auto settings6 = optional_settings<ICoreWebView2Settings6>(settings)) {
        if (auto done = check(settings6->put_IsSwipeNavigationEnabled(FALSE), "swipe navigation");
            !done) {
            return done;
        }
    }
    if (const auto settings9 = optional_settings<ICoreWebView2Settings9>(settings)) {
        if (auto done = check(settings9->put_IsNonClientRegionSupportEnabled(TRUE),
                              "non-client region support");
            !done) {
            return done;
        }
    }
    return {};
}

// Any theme other than dark selects the light scheme. A runtime without the needed interface gives
// S_OK and no change, so success does not prove that the scheme was set.
HRESULT set_preferred_color_scheme(ICoreWebView2* webview, Theme theme) {
    ComPtr<ICoreWebView2_13> webview13;
    if (FAILED(webview->QueryInterface(IID_PPV_ARGS(&webview13)))) {
        return S_OK;  // a runtime without profiles keeps its own scheme
    }
    ComPtr<ICoreWebView2Profile> profile;
    // From here on the runtime is known to have profiles, so failing to get one is a real error
    // and is returned.
    if (const HRESULT result = webview13->get_Profile(&profile); FAILED(result) || !profile) {
        return FAILED(result) ? result : E_POINTER;
    }
    return profile->put_PreferredColorScheme(theme == Theme::dark
                                                 ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK
                                                 : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT);
}

}  // namespace fendrel::window::webview2
