#pragma once

#include <windows.h>

#include <string>

#include "window/os_version.hpp"
#include "window/theme_choice.hpp"

// The user's theme as the system keeps it, and the caption's dark mode.
namespace fendrel::window::win32 {

// Where the user's app theme is kept under HKEY_CURRENT_USER.
inline constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The theme library's dark-mode functions, which it exports by ordinal only; null where the
// library lacks one.
struct DarkModeFunctions {
    bool(WINAPI* should_apps_use_dark_mode)() = nullptr;             // ordinal 132
    int(WINAPI* set_preferred_app_mode)(int) = nullptr;              // ordinal 135
    void(WINAPI* refresh_immersive_color_policy_state)() = nullptr;  // ordinal 104
};

// Finds an export of the theme library by its ordinal; null when there is none.
using OrdinalLookup = void* (*)(WORD ordinal);

// The functions, found through `lookup` (the system's theme library by default).
DarkModeFunctions dark_mode_functions(OrdinalLookup lookup);
DarkModeFunctions dark_mode_functions();

// The system's answers: the registry value, the theme library's own dark-mode query, and the
// high-contrast setting. `personalize_key` names the key under HKEY_CURRENT_USER to read.
class SystemThemeSources final : public ThemeSources {
  public:
    explicit SystemThemeSources(std::wstring personalize_key = kPersonalizeKey,
                                DarkModeFunctions functions = dark_mode_functions());

    std::optional<std::uint32_t> apps_use_light_theme() const override;
    std::optional<bool> should_apps_use_dark_mode() const override;
    std::optional<bool> high_contrast_on() const override;

  private:
    std::wstring key_;
    DarkModeFunctions functions_;
};

// Lets the process's windows follow the system's dark theme (Windows 10 1809 and later).
void opt_into_dark_mode(const OsVersion& version, const DarkModeFunctions& functions);
void opt_into_dark_mode(const OsVersion& version);

// Writes the caption's mode through the window manager; failures are ignored.
void write_caption_theme(HWND window, Theme theme, const OsVersion& version);

// Makes the system repaint the caption in its current mode.
void repaint_caption(HWND window);

}  // namespace fendrel::window::win32
