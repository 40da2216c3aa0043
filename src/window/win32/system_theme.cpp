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

using ShouldAppsUseDarkModeFn = bool WINAPI();
using SetPreferredAppModeFn = int WINAPI(int);
using RefreshImmersiveColorPolicyStateFn = void WINAPI();

constexpr int kAllowDarkMode = 1;

}  // namespace

SystemThemeSources::SystemThemeSources(std::wstring personalize_key)
    : key_(std::move(personalize_key)) {}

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
    auto* query = platform::win32::find_function<ShouldAppsUseDarkModeFn>(L"uxtheme.dll",
                                                                          kShouldAppsUseDarkMode);
    if (query == nullptr) {
        return std::nullopt;
    }
    return query();
}

std::optional<bool> SystemThemeSources::high_contrast_on() const {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) {
        return std::nullopt;
    }
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void opt_into_dark_mode(const OsVersion& version) {
    if (!supports_dark_mode(version)) {
        return;
    }
    if (auto* set_mode = platform::win32::find_function<SetPreferredAppModeFn>(
            L"uxtheme.dll", kSetPreferredAppMode)) {
        set_mode(kAllowDarkMode);
    }
    if (auto* refresh = platform::win32::find_function<RefreshImmersiveColorPolicyStateFn>(
            L"uxtheme.dll", kRefreshImmersiveColorPolicyState)) {
        refresh();
    }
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
