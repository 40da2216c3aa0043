#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "window/window_config.hpp"

// A window's state flags, the native styles they stand for, and the native steps that take a
// window from one set of flags to another (only the differences are applied).
namespace fendrel::window {

enum class WindowFlag : std::uint32_t {
    resizable,
    visible,
    on_taskbar,
    always_on_top,
    always_on_bottom,
    child,
    popup,
    maximized,
    minimized,
    closable,
    maximizable,
    minimizable,
    fullscreen,
    transparent,
    decorations,
    undecorated_shadow,
    right_to_left_layout,
    focusable,
    no_focus_on_show,
    ignore_cursor_events,
};

class WindowFlags {
  public:
    WindowFlags() = default;
    WindowFlags(std::initializer_list<WindowFlag> flags) {
        for (WindowFlag f : flags) {
            set(f);
        }
    }

    bool has(WindowFlag f) const { return (bits_ & bit(f)) != 0; }
    WindowFlags& set(WindowFlag f, bool on = true) {
        bits_ = on ? (bits_ | bit(f)) : (bits_ & ~bit(f));
        return *this;
    }
    WindowFlags& clear(WindowFlag f) { return set(f, false); }
    std::uint32_t bits() const { return bits_; }

    friend bool operator==(const WindowFlags&, const WindowFlags&) = default;

  private:
    static constexpr std::uint32_t bit(WindowFlag f) {
        return std::uint32_t{1} << static_cast<std::uint32_t>(f);
    }
    std::uint32_t bits_ = 0;
};

// The Windows style bits these flags map to (the values of the Windows headers, so that the
// mapping can be tested on any system; the Windows layer checks them against the headers).
namespace style_bits {
inline constexpr std::uint32_t popup = 0x80000000;
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t minimize = 0x20000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t clip_siblings = 0x04000000;
inline constexpr std::uint32_t maximize = 0x01000000;
inline constexpr std::uint32_t caption = 0x00C00000;
inline constexpr std::uint32_t system_menu = 0x00080000;
inline constexpr std::uint32_t size_box = 0x00040000;
inline constexpr std::uint32_t minimize_box = 0x00020000;
inline constexpr std::uint32_t maximize_box = 0x00010000;
}  // namespace style_bits

namespace ex_style_bits {
inline constexpr std::uint32_t topmost = 0x00000008;
inline constexpr std::uint32_t accept_files = 0x00000010;
inline constexpr std::uint32_t transparent = 0x00000020;
inline constexpr std::uint32_t window_edge = 0x00000100;
inline constexpr std::uint32_t app_window = 0x00040000;
inline constexpr std::uint32_t layered = 0x00080000;
inline constexpr std::uint32_t layout_rtl = 0x00400000;
inline constexpr std::uint32_t no_activate = 0x08000000;
}  // namespace ex_style_bits

struct WindowStyles {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    friend bool operator==(const WindowStyles&, const WindowStyles&) = default;
};

// The styles a window with these flags has. The frame follows `decorations`; fullscreen drops
// the caption, system menu, sizing border and both boxes.
WindowStyles styles_for(const WindowFlags& flags);

// The flags a window is created with: everything the entry asks for except visibility, closable
// and maximised, which follow once the native window exists. Until then the window is hidden,
// closable (as every new window's close command is enabled) and not maximised.
WindowFlags flags_at_creation(const window::WindowConfig& config);

enum class ZOrder { top_most, bottom, normal };
enum class ShowCommand { show_maximized, restore, minimize, hide, show, show_no_activate };

// The native steps from one flag set to another, in the order they are taken.
struct FlagChangePlan {
    std::optional<ZOrder> z_order;
    std::optional<ShowCommand> maximize_show;  // maximise or restore a visible window
    std::optional<ShowCommand> minimize_show;  // minimise or restore
    std::optional<bool> close_enabled;         // enable or grey the system menu's close command
    bool hide = false;
    // New styles to write and the frame to recompute.
    std::optional<WindowStyles> styles;
    bool write_styles = false;  // styles are not written while the window is minimised
    bool activate_on_frame_change = false;
    std::optional<ShowCommand> show;

    friend bool operator==(const FlagChangePlan&, const FlagChangePlan&) = default;
};

FlagChangePlan plan_flag_changes(const WindowFlags& old_flags, const WindowFlags& new_flags);

}  // namespace fendrel::window
