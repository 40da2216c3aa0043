#include "window/win32/system_theme.hpp"

#include <dwmapi.h>

#include "platform/win32/system_function.hpp"
#include "platform/win32/unique_handle.hpp"

namespace fendrel::window::win32 {

namespace {

// The theme library's unnamed exports, known by ordinal only.
constexpr WORD kShouldAppsUseDarkMode = 132;
constexpr WORD kSetPreferredAppMode = 135;
constexpr WORD kRefreshImmersiveColorPolicyState = 104;

constexpr int kAllowDarkMode = 1;

void* system_theme_export(WORD ordinal) {
    return reinterpret_cast<void*>(platform::win32::find_function<void()>(L"uxtheme.dll", ordinal));
}

// Through void* because a function pointer cast between unrelated types is not portable.
template <class Function>
Function* as_function(void* found) {
    return reinterpret_cast<Function*>(found);
}

}  // namespace

DarkModeFunctions dark_mode_functions(OrdinalLookup lookup) {
    DarkModeFunctions functions;
    functions.should_apps_use_dark_mode =
        as_function<bool WINAPI()>(lookup(kShouldAppsUseDarkMode));
    functions.set_preferred_app_mode = as_function<int WINAPI(int)>(lookup(kSetPreferredAppMode));
    functions.refresh_immersive_color_policy_state =
        as_function<void WINAPI()>(lookup(kRefreshImmersiveColorPolicyState));
    return functions;
}

DarkModeFunctions dark_mode_functions() {
    return dark_mode_functions(&system_theme_export);
}

SystemThemeSources::SystemThemeSources(std::wstring personalize_key, DarkModeFunctions functions)
    : key_(std::move(personalize_key)), functions_(functions) {}

std::optional<std::uint32_t> SystemThemeSources::apps_use_light_theme() const {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> SystemThemeSources::should_apps_use_dark_mode() const {
    if (functions_.should_apps_use_dark_mode == nullptr) {
        return std::nullopt;
    }
    return functions_.should_apps_use_dark_mode();
}

std::optional<bool> SystemThemeSources::high_contrast_on() const {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) {
        return std::nullopt;
    }
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void opt_into_dark_mode(const OsVersion& version, const DarkModeFunctions& functions) {
    if (!supports_dark_mode(version)) {
        return;
    }
    if (functions.set_preferred_app_mode != nullptr) {
        functions.set_preferred_app_mode(kAllowDarkMode);
    }
    if (functions.refresh_immersive_color_policy_state != nullptr) {
        functions.refresh_immersive_color_policy_state();
    }
}

void opt_into_dark_mode(const OsVersion& version) {
    opt_into_dark_mode(version, dark_mode_functions());
}

void write_caption_theme(HWND window, Theme theme, const OsVersion& version) {
    if (!supports_dark_mode(version)) {
        return;
    }
    const BOOL dark = theme == Theme::dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, dark_caption_attribute(version), &dark, sizeof dark);
}

void repaint_caption(HWND window) {
    const BOOL active = GetActiveWindow() == window ? TRUE : FALSE;
    SendMessageW(window, WM_NCACTIVATE, !active, 0);
    SendMessageW(window, WM_NCACTIVATE, active, 0);
}

}  // namespace fendrel::window::win32
