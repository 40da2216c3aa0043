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

// The system's answers: the registry value, the theme library's own dark-mode query, and the
// high-contrast setting. `personalize_key` names the key under HKEY_CURRENT_USER to read.
class SystemThemeSources final : public ThemeSources {
  public:
    explicit SystemThemeSources(std::wstring personalize_key = kPersonalizeKey);

    std::optional<std::uint32_t> apps_use_light_theme() const override;
    std::optional<bool> should_apps_use_dark_mode() const override;
    std::optional<bool> high_contrast_on() const override;

  private:
    std::wstring key_;
};

// Lets the process's windows follow the system's dark theme (Windows 10 1809 and later).
void opt_into_dark_mode(const OsVersion& version);

// Writes the caption's mode through the window manager; failures are ignored.
void write_caption_theme(HWND window, Theme theme, const OsVersion& version);

// Makes the system repaint the caption in its current mode.
void repaint_caption(HWND window);

}  // namespace fendrel::window::win32
