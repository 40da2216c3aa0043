#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/file_path.hpp"
#include "base/url.hpp"

namespace fendrel::window {

// Where a window's web view starts.
struct ExternalUrl {
    base::Url url;
    friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
};
// A path inside the shell's own content.
struct AppUrl {
    std::string path = "index.html";
    friend bool operator==(const AppUrl&, const AppUrl&) = default;
};
// An address on one of the application's own schemes.
struct CustomProtocolUrl {
    base::Url url;
    friend bool operator==(const CustomProtocolUrl&, const CustomProtocolUrl&) = default;
};
using WindowUrl = std::variant<ExternalUrl, AppUrl, CustomProtocolUrl>;

// Keep the window inside its monitor's work area, less this margin (physical pixels).
struct OverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const OverflowMargin&, const OverflowMargin&) = default;
};
// `true` keeps the window inside its monitor with no margin; `false` lets it overflow.
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class WindowTheme { light, dark };

// Caption styles of another desktop platform; the first is the ordinary caption.
enum class TitleBarStyle { visible, transparent, overlay };

// The engine default first.
enum class ScrollBarStyle { engine_default, fluent_overlay };

enum class BackgroundThrottlingPolicy { disabled, suspend, throttle };

struct LogicalPosition {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

enum class WindowEffect {
    mica,
    mica_dark,
    mica_light,
    tabbed,
    tabbed_dark,
    tabbed_light,
    blur,
    acrylic
};

enum class WindowEffectState { follows_window_active_state, active, inactive };

struct WindowEffects {
    std::vector<WindowEffect> effects;
    std::optional<WindowEffectState> state;
    std::optional<double> radius;
    std::optional<Color> color;
    friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

using DataStoreIdentifier = std::array<std::uint8_t, 16>;

// One window description. Sizes and positions are logical pixels. Field order is the order of
// the serialised form.
struct WindowConfig {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppUrl{};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Untitled window";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    bool no_redirection_bitmap = false;
    std::optional<WindowTheme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<base::Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottlingPolicy> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<base::FilePath> data_directory;
    std::optional<DataStoreIdentifier> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::engine_default;
    bool limit_navigations_to_app_bound_domains = false;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;

    friend bool operator==(const WindowConfig&, const WindowConfig&) = default;
};

// What JSON value a key of the serialised form takes.
enum class WindowFieldKind {
    flag,             // true / false
    optional_flag,    // true / false / null
    number,           // integer or float
    optional_number,  // integer, float or null
    text,             // string
    optional_text,    // string or null
    url,  // string: an absolute URL (external, or CustomProtocolUrl on an application scheme),
          // else a path inside the shell's own content
    optional_absolute_url,  // absolute URL string / null
    optional_path,          // UTF-8 path string / null
    prevent_overflow,       // true / false / {"width": u32, "height": u32} / null
    theme,                  // "light" / "dark" / null
    title_bar_style,        // "visible" / "transparent" / "overlay"
    position,               // {"x": number, "y": number} / null
    window_effects,         // {"effects": [...], "state": ..., "radius": n, "color": colour} / null
    color,                  // "#rrggbb" / "#rrggbbaa" / [r, g, b] / [r, g, b, a] / null
    background_throttling,  // "disabled" / "suspend" / "throttle" / null
    data_store_identifier,  // array of 16 integers 0..255 / null
    scroll_bar_style,       // "default" / "fluentOverlay"
};

// One field of the serialised form: its camelCase key and the other names it answers to
// (unused alias slots are empty).
struct WindowField {
    std::string_view key;
    std::array<std::string_view, 2> aliases{};
    WindowFieldKind kind = WindowFieldKind::flag;

    // The key and its aliases.
    std::vector<std::string_view> names() const;
};

// Every field of the window description, in order.
std::span<const WindowField> window_fields();

// Reads the JSON object form of a window description. A key given twice (under any of its
// names), a key not in window_fields(), a value of the wrong kind or malformed JSON refuses the
// whole description; the error names the key. A URL on one of `application_schemes` becomes a
// CustomProtocolUrl.
base::Result<WindowConfig> parse_window_config(std::string_view json);
base::Result<WindowConfig> parse_window_config(std::string_view json,
                                               std::span<const std::string> application_schemes);

}  // namespace fendrel::window
