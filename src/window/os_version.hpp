#pragma once

#include <cstdint>

// The system's real version (not the one an application manifest would make it report) and the
// features that depend on it.
namespace fendrel::window {

struct OsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

// Windows 10 1809 (build 17763) brought dark mode for applications' windows.
constexpr bool supports_dark_mode(const OsVersion& v) {
    return v.major == 10 && v.minor == 0 && v.build >= 17763;
}

// Windows 11 sizes a window itself when it moves to another DPI.
constexpr bool is_windows_11_or_later(const OsVersion& v) {
    return v.major > 10 || (v.major == 10 && v.build >= 22000);
}

// The window manager's attribute for a dark caption: 20 from build 18986, 19 before it.
constexpr std::uint32_t dark_caption_attribute(const OsVersion& v) {
    return v.build >= 18986 ? 20U : 19U;
}

}  // namespace fendrel::window
