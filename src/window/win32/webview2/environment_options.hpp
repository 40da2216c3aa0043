#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "platform/win32/com_object.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

namespace fendrel::window::webview2 {

// The options an environment is created with. The runtime reads them through every numbered
// options interface; each string getter returns a CoTaskMemAlloc copy the caller frees.
class EnvironmentOptions final
    : public platform::win32::ComObject<
          EnvironmentOptions, ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions2,
          ICoreWebView2EnvironmentOptions3, ICoreWebView2EnvironmentOptions4,
          ICoreWebView2EnvironmentOptions5, ICoreWebView2EnvironmentOptions6,
          ICoreWebView2EnvironmentOptions7, ICoreWebView2EnvironmentOptions8> {
  public:
    // Serves both as the default channel set and as the mask put_ReleaseChannels checks against. A
    // channel left out here is refused by that setter, even if the enum has it.
    static constexpr COREWEBVIEW2_RELEASE_CHANNELS all_release_channels =
        COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
        COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY;

    // Default construction gives a complete set of options, ready to be passed on without calling
    // a setter.
    EnvironmentOptions() = default;

    // ICoreWebView2EnvironmentOptions
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;
    // ICoreWebView2EnvironmentOptions2
    HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override;
    // ICoreWebView2EnvironmentOptions3
    HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override;
    // ICoreWebView2EnvironmentOptions4
    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) override;
    // Holds references to the registrations instead of copying them: a later change to a
    // registration shows through the options too.
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
        UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) override;
    // ICoreWebView2EnvironmentOptions5
    HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override;
    // ICoreWebView2EnvironmentOptions6
    HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override;
    // ICoreWebView2EnvironmentOptions7
    HRESULT STDMETHODCALLTYPE
    get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override;
    HRESULT STDMETHODCALLTYPE
    put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override;
    HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override;
    // Accepts any combination of the bits in all_release_channels, including none.
    HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override;
    // ICoreWebView2EnvironmentOptions8
    HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override;
    HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override;

  private:
    // The complete argument string. The setter replaces it, so whoever wants to add arguments must
    // read it first and write back the joined text.
    std::wstring additional_browser_arguments_;
    std::wstring language_;
    // Unlike the other two strings, this one starts from a build-time macro, and the getter
    // reports that value until a setter call replaces it.
    std::wstring target_compatible_browser_version_ = FENDREL_WEBVIEW2_TARGET_BROWSER_VERSION;
    bool allow_single_sign_on_using_os_primary_account_ = false;
    bool exclusive_user_data_folder_access_ = false;
    bool is_custom_crash_reporting_enabled_ = false;
    // Each ComPtr owns one reference, given up when the list is replaced or the options object is
    // destroyed.
    std::vector<Microsoft::WRL::ComPtr<ICoreWebView2CustomSchemeRegistration>>
        custom_scheme_registrations_;
    // The one flag here that starts as true; the others must be switched on explicitly.
    bool enable_tracking_prevention_ = true;
    bool are_browser_extensions_enabled_ = false;
    COREWEBVIEW2_CHANNEL_SEARCH_KIND channel_search_kind_ =
        COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
    // Starts with all four channels, so the release channels are restricted only when a caller
    // narrows the set.
    COREWEBVIEW2_RELEASE_CHANNELS release_channels_ = all_release_channels;
    COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style_ = COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
};

// One custom scheme the environment should know, given in the options before creation.
class CustomSchemeRegistration final
    : public platform::win32::ComObject<CustomSchemeRegistration,
                                        ICoreWebView2CustomSchemeRegistration> {
  public:
    // The scheme name is fixed here, since the class has a getter for it but no setter; the other
    // settings can change later.
    explicit CustomSchemeRegistration(std::wstring scheme_name)
        : scheme_name_(std::move(scheme_name)) {}

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* schemeName) override;
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* treatAsSecure) override;
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* allowedOriginsCount,
                                                LPWSTR** allowedOrigins) override;
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 allowedOriginsCount,
                                                LPCWSTR* allowedOrigins) override;
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* hasAuthorityComponent) override;
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL hasAuthorityComponent) override;

  private:
    std::wstring scheme_name_;
    bool treat_as_secure_ = false;
    // Own copies of the texts. While this is empty, GetAllowedOrigins succeeds with a count of 0
    // and a null array.
    std::vector<std::wstring> allowed_origins_;
    bool has_authority_component_ = false;
};

}  // namespace fendrel::window::webview2
