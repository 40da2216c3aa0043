#include "window/win32/webview2/environment_options.hpp"

#include <objbase.h>

#include <memory>

#include "platform/win32/cotaskmem.hpp"

namespace fendrel::window::webview2 {

namespace {

// Gives a stored bool to COM as exactly TRUE or FALSE; a null out pointer gets E_POINTER.
HRESULT read_flag(bool flag, BOOL* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = flag ? TRUE : FALSE;
    return S_OK;
}

// The enum counterpart of read_flag. Value is deduced from both arguments, so the member and the
// out pointer must have the same type or the call does not compile.
template <class Value>
HRESULT read_value(Value value, Value* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

// Frees an array of CoTaskMemAlloc strings and the array itself.
struct CoTaskMemStringArray {
    LPWSTR* items = nullptr;
    // Number of filled slots, not the allocated size: the destructor frees just these strings, so
    // slots that were not written yet are left alone.
    UINT32 count = 0;
    ~CoTaskMemStringArray() {
        // Null items means that nothing was allocated or that the array was handed over to a
        // caller.
        if (items == nullptr) {
            return;
        }
        for (UINT32 i = 0; i < count; ++i) {
            CoTaskMemFree(items[i]);
        }
        CoTaskMemFree(items);
    }
};

}  // namespace

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
    return platform::win32::copy_to_out(additional_browser_arguments_, value);
}
HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
    additional_browser_arguments_ = platform::win32::view_of(value);
    return S_OK;
}
HRESULT EnvironmentOptions::get_Language(LPWSTR* value) {
    return platform::win32::copy_to_out(language_, value);
}
HRESULT EnvironmentOptions::put_Language(LPCWSTR value) {
    language_ = platform::win32::view_of(value);
    return S_OK;
}
HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
    return platform::win32::copy_to_out(target_compatible_browser_version_, value);
}
HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
    target_compatible_browser_version_ = platform::win32::view_of(value);
    return S_OK;
}
HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
    return read_flag(allow_single_sign_on_using_os_primary_account_, allow);
}
HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
    // Any non-zero BOOL counts as true: a 2 passed in is stored as true and read back as TRUE,
    // which is 1.
    allow_single_sign_on_using_os_primary_account_ = allow != FALSE;
    return S_OK;
}

HRESULT EnvironmentOptions::get_ExclusiveUserDataFolderAccess(BOOL* value) {
    return read_flag(exclusive_user_data_folder_access_, value);
}
HRESULT EnvironmentOptions::put_ExclusiveUserDataFolderAccess(BOOL value) {
    exclusive_user_data_folder_access_ = value != FALSE;
    return S_OK;
}

HRESULT EnvironmentOptions::get_IsCustomCrashReportingEnabled(BOOL* value) {
    return read_flag(is_custom_crash_reporting_enabled_, value);
}
HRESULT EnvironmentOptions::put_IsCustomCrashReportingEnabled(BOOL value) {
    is_custom_crash_reporting_enabled_ = value != FALSE;
    return S_OK;
}

// The caller gets an array it must free with CoTaskMemFree, after releasing each registration in
// it. Both outputs are cleared first and filled last, so an empty list gives S_OK with 0 and null,
// and a failed allocation leaves them that way too.
HRESULT EnvironmentOptions::GetCustomSchemeRegistrations(
    UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) {
    if (count == nullptr || schemeRegistrations == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    *schemeRegistrations = nullptr;
    if (custom_scheme_registrations_.empty()) {
        return S_OK;
    }
    const auto size = custom_scheme_registrations_.size();
    auto* array = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(size * sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < size; ++i) {
        array[i] = custom_scheme_registrations_[i].Get();
        // The array holds raw pointers, so each needs a reference of its own; otherwise the
        // caller's Release would drop the one held by the stored list.
        array[i]->AddRef();
    }
    *count = static_cast<UINT32>(size);
    *schemeRegistrations = array;
    return S_OK;
}

// Replaces the whole list. A count of 0 clears it, even with a null array; a null array with a
// larger count, or a null entry, is refused.
HRESULT EnvironmentOptions::SetCustomSchemeRegistrations(
    UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) {
    if (count > 0 && schemeRegistrations == nullptr) {
        return E_INVALIDARG;
    }
    // Filled aside so that a null entry halfway leaves the stored list as it was; the references
    // taken so far are dropped on return.
    std::vector<Microsoft::WRL::ComPtr<ICoreWebView2CustomSchemeRegistration>> registrations;
    registrations.reserve(count);
    for (UINT32 i = 0; i < count; ++i) {
        if (schemeRegistrations[i] == nullptr) {
            return E_INVALIDARG;
        }
        registrations.emplace_back(schemeRegistrations[i]);
    }
    custom_scheme_registrations_ = std::move(registrations);
    return S_OK;
}

HRESULT EnvironmentOptions::get_EnableTrackingPrevention(BOOL* value) {
    return read_flag(enable_tracking_prevention_, value);
}
HRESULT EnvironmentOptions::put_EnableTrackingPrevention(BOOL value) {
    enable_tracking_prevention_ = value != FALSE;
    return S_OK;
}

HRESULT EnvironmentOptions::get_AreBrowserExtensionsEnabled(BOOL* value) {
    return read_flag(are_browser_extensions_enabled_, value);
}
HRESULT EnvironmentOptions::put_AreBrowserExtensionsEnabled(BOOL value) {
    are_browser_extensions_enabled_ = value != FALSE;
    return S_OK;
}

HRESULT EnvironmentOptions::get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) {
    return read_value(channel_search_kind_, value);
}
HRESULT EnvironmentOptions::put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) {
    // Only the two known kinds are accepted; another number cast to the enum leaves the stored
    // kind unchanged.
    if (value != COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE &&
        value != COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE) {
        return E_INVALIDARG;
    }
    channel_search_kind_ = value;
    return S_OK;
}
HRESULT EnvironmentOptions::get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) {
    return read_value(release_channels_, value);
}
HRESULT EnvironmentOptions::put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) {
    // Clears the known channel bits and refuses the value if any bit remains. STABLE | BETA leaves
    // nothing and is stored, as is NONE; one unknown bit beside them refuses the whole value.
    if ((value & ~all_release_channels) != COREWEBVIEW2_RELEASE_CHANNELS_NONE) {
        return E_INVALIDARG;
    }
    release_channels_ = value;
    return S_OK;
}

HRESULT EnvironmentOptions::get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) {
    return read_value(scroll_bar_style_, value);
}
HRESULT EnvironmentOptions::put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) {
    if (value != COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT &&
        value != COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY) {
        return E_INVALIDARG;
    }
    scroll_bar_style_ = value;
    return S_OK;
}

HRESULT CustomSchemeRegistration::get_SchemeName(LPWSTR* schemeName) {
    return platform::win32::copy_to_out(scheme_name_, schemeName);
}
HRESULT CustomSchemeRegistration::get_TreatAsSecure(BOOL* treatAsSecure) {
    return read_flag(treat_as_secure_, treatAsSecure);
}
HRESULT CustomSchemeRegistration::put_TreatAsSecure(BOOL value) {
    treat_as_secure_ = value != FALSE;
    return S_OK;
}

// Returns copies of the origins; the caller frees each string and then the array. The outputs are
// set only once every copy has succeeded.
HRESULT CustomSchemeRegistration::GetAllowedOrigins(UINT32* allowedOriginsCount,
                                                    LPWSTR** allowedOrigins) {
    if (allowedOriginsCount == nullptr || allowedOrigins == nullptr) {
        return E_POINTER;
    }
    *allowedOriginsCount = 0;
    *allowedOrigins = nullptr;
    if (allowed_origins_.empty()) {
        return S_OK;
    }
    // Owns the partial result until the end. With three origins and a failed second copy, count is
    // 1, so the destructor frees the first string and the array, and the caller still sees 0 and
    // null.
    CoTaskMemStringArray array;
    array.items = static_cast<LPWSTR*>(CoTaskMemAlloc(allowed_origins_.size() * sizeof(LPWSTR)));
    if (array.items == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (const auto& origin : allowed_origins_) {
        array.items[array.count] = platform::win32::co_task_mem_copy(origin).release();
        if (array.items[array.count] == nullptr) {
            return E_OUTOFMEMORY;
        }
        // Counted only after the null check, so a failed slot is not among those to free.
        ++array.count;
    }
    *allowedOriginsCount = array.count;
    *allowedOrigins = array.items;
    // Ownership has passed to the caller; without this the destructor would free the strings just
    // returned.
    array.items = nullptr;
    return S_OK;
}

// Follows the same rules as SetCustomSchemeRegistrations, but copies the text, so the caller may
// free its strings after the call.
HRESULT CustomSchemeRegistration::SetAllowedOrigins(UINT32 allowedOriginsCount,
                                                    LPCWSTR* allowedOrigins) {
    if (allowedOriginsCount > 0 && allowedOrigins == nullptr) {
        return E_INVALIDARG;
    }
    std::vector<std::wstring> origins;
    origins.reserve(allowedOriginsCount);
    for (UINT32 i = 0; i < allowedOriginsCount; ++i) {
        if (allowedOrigins[i] == nullptr) {
            return E_INVALIDARG;
        }
        origins.emplace_back(allowedOrigins[i]);
    }
    allowed_origins_ = std::move(origins);
    return S_OK;
}

HRESULT CustomSchemeRegistration::get_HasAuthorityComponent(BOOL* hasAuthorityComponent) {
    return read_flag(has_authority_component_, hasAuthorityComponent);
}
HRESULT CustomSchemeRegistration::put_HasAuthorityComponent(BOOL hasAuthorityComponent) {
    has_authority_component_ = hasAuthorityComponent != FALSE;
    return S_OK;
}

}  // namespace fendrel::window::webview2
