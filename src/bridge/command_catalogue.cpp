#include "bridge/command_catalogue.hpp"

#include <algorithm>
#include <array>

namespace fendrel::bridge {
namespace {

// A row marked so gets an allow row for window "main" and local content, and its allow permission
// joins the module's default set.
constexpr Grant G = Grant::granted;
// A row marked so gets no allow row, so the dispatcher rejects the command. Its allow and deny
// permissions are still listed in the module's manifest.
constexpr Grant N = Grant::not_granted;

constexpr auto kPath = std::to_array<CatalogueCommand>({
    {"resolve_directory", G},
    {"resolve", G},
    {"normalize", G},
    {"join", G},
    {"dirname", G},
    {"extname", G},
    {"basename", G},
    {"is_absolute", G},
});

constexpr auto kEvent = std::to_array<CatalogueCommand>({
    {"listen", G},
    {"unlisten", G},
    {"emit", G},
    {"emit_to", G},
});

constexpr auto kWindow = std::to_array<CatalogueCommand>({
    {"get_all_windows", G},
    {"scale_factor", G},
    {"inner_position", G},
    {"outer_position", G},
    {"inner_size", G},
    {"outer_size", G},
    {"is_fullscreen", G},
    {"is_minimized", G},
    {"is_maximized", G},
    {"is_focused", G},
    {"is_decorated", G},
    {"is_resizable", G},
    {"is_maximizable", G},
    {"is_minimizable", G},
    {"is_closable", G},
    {"is_visible", G},
    {"is_enabled", G},
    {"title", G},
    {"current_monitor", G},
    {"primary_monitor", G},
    {"monitor_from_point", G},
    {"available_monitors", G},
    {"cursor_position", G},
    {"theme", G},
    {"is_always_on_top", G},
    {"activity_name", G},
    {"scene_identifier", G},
    {"internal_toggle_maximize", G},
    {"center", N},
    {"close", N},
    {"create", N},
    {"destroy", N},
    {"hide", N},
    {"maximize", N},
    {"minimize", N},
    {"request_user_attention", N},
    {"set_always_on_bottom", N},
    {"set_always_on_top", N},
    {"set_background_color", N},
    {"set_badge_count", N},
    {"set_badge_label", N},
    {"set_closable", N},
    {"set_content_protected", N},
    {"set_cursor_grab", N},
    {"set_cursor_icon", N},
    {"set_cursor_position", N},
    {"set_cursor_visible", N},
    {"set_decorations", N},
    {"set_effects", N},
    {"set_enabled", N},
    {"set_focus", N},
    {"set_focusable", N},
    {"set_fullscreen", N},
    {"set_fullscreen_on_monitor", N},
    {"set_icon", N},
    {"set_ignore_cursor_events", N},
    {"set_max_size", N},
    {"set_maximizable", N},
    {"set_min_size", N},
    {"set_minimizable", N},
    {"set_overlay_icon", N},
    {"set_position", N},
    {"set_progress_bar", N},
    {"set_resizable", N},
    {"set_shadow", N},
    {"set_simple_fullscreen", N},
    {"set_size", N},
    {"set_size_constraints", N},
    {"set_skip_taskbar", N},
    {"set_theme", N},
    {"set_title", N},
    {"set_title_bar_style", N},
    {"set_visible_on_all_workspaces", N},
    {"show", N},
    {"start_dragging", N},
    {"start_resize_dragging", N},
    {"toggle_maximize", N},
    {"unmaximize", N},
    {"unminimize", N},
});

constexpr auto kWebview = std::to_array<CatalogueCommand>({
    {"get_all_webviews", G},
    {"webview_position", G},
    {"webview_size", G},
    {"internal_toggle_devtools", G},
    {"clear_all_browsing_data", N},
    {"create_webview", N},
    {"create_webview_window", N},
    {"print", N},
    {"reparent", N},
    {"set_webview_auto_resize", N},
    {"set_webview_background_color", N},
    {"set_webview_focus", N},
    {"set_webview_position", N},
    {"set_webview_size", N},
    {"set_webview_zoom", N},
    {"webview_close", N},
    {"webview_hide", N},
    {"webview_show", N},
});

constexpr auto kApp = std::to_array<CatalogueCommand>({
    {"version", G},
    {"name", G},
    {"sorel_version", G},
    {"identifier", G},
    {"bundle_type", G},
    {"register_listener", G},
    {"remove_listener", G},
    {"supports_multiple_windows", G},
    {"app_hide", N},
    {"app_show", N},
    {"default_window_icon", N},
    {"exit", N},
    {"fetch_data_store_identifiers", N},
    {"remove_data_store", N},
    {"set_app_theme", N},
    {"set_dock_visibility", N},
});

constexpr auto kImage = std::to_array<CatalogueCommand>({
    {"new", G},
    {"from_bytes", G},
    {"from_path", G},
    {"rgba", G},
    {"size", G},
});

constexpr auto kResources = std::to_array<CatalogueCommand>({
    {"close", G},
});

constexpr auto kMenu = std::to_array<CatalogueCommand>({
    {"new", G},
    {"append", G},
    {"prepend", G},
    {"insert", G},
    {"remove", G},
    {"remove_at", G},
    {"items", G},
    {"get", G},
    {"popup", G},
    {"create_default", G},
    {"set_as_app_menu", G},
    {"set_as_window_menu", G},
    {"text", G},
    {"set_text", G},
    {"is_enabled", G},
    {"set_enabled", G},
    {"set_accelerator", G},
    {"set_as_windows_menu_for_nsapp", G},
    {"set_as_help_menu_for_nsapp", G},
    {"is_checked", G},
    {"set_checked", G},
    {"set_icon", G},
});

constexpr auto kTray = std::to_array<CatalogueCommand>({
    {"new", G},
    {"get_by_id", G},
    {"remove_by_id", G},
    {"set_icon", G},
    {"set_menu", G},
    {"set_tooltip", G},
    {"set_title", G},
    {"set_visible", G},
    {"set_temp_dir_path", G},
    {"set_icon_as_template", G},
    {"set_icon_with_as_template", G},
    {"set_show_menu_on_left_click", G},
});

constexpr auto kModules = std::to_array<CatalogueModule>({
    {"path", kPath},
    {"event", kEvent},
    {"window", kWindow},
    {"webview", kWebview},
    {"app", kApp},
    {"image", kImage},
    {"resources", kResources},
    {"menu", kMenu},
    {"tray", kTray},
});

// Every name is there and none stands twice: a command or a module left out must not leave an
// empty or a doubled entry behind, which would stand for a command no page was meant to reach.
template <class Entries>
constexpr bool names_present_and_unique(const Entries& entries) {
    for (auto first = entries.begin(); first != entries.end(); ++first) {
        if (first->name.empty()) {
            return false;
        }
        for (auto other = first + 1; other != entries.end(); ++other) {
            if (other->name == first->name) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool catalogue_is_sound() {
    if (!names_present_and_unique(kModules)) {
        return false;
    }
    for (const CatalogueModule& module : kModules) {
        if (module.commands.empty() || !names_present_and_unique(module.commands)) {
            return false;
        }
    }
    return true;
}
static_assert(catalogue_is_sound(), "a module or command without a name, or named twice");

// "allow-" and "is_fullscreen" give "allow-is-fullscreen". Two commands of one module that differ
// only in "_" against "-" would share a name, and the manifest would keep just the first.
std::string permission_name(std::string_view prefix, std::string_view command) {
    std::string name(prefix);
    name.reserve(prefix.size() + command.size());
    for (char c : command) {
        name += c == '_' ? '-' : c;
    }
    return name;
}

}  // namespace

std::span<const CatalogueModule> command_catalogue() {
    return kModules;
}

const CatalogueModule* find_catalogue_module(std::string_view name) {
    // A linear search by exact, case-sensitive name. The result points into kModules, so the
    // caller does not own it.
    auto it = std::find_if(kModules.begin(), kModules.end(),
                           [name](const CatalogueModule& m) { return m.name == name; });
    return it == kModules.end() ? nullptr : &*it;
}

// The text is the key of the policy's allow rows and must equal the command a page sends, as in
// "plugin:window|title". The dispatcher splits at the first bar after the prefix, so a module name
// must not contain one.
std::string module_command(std::string_view module, std::string_view command) {
    std::string text = "plugin:";
    text += module;
    text += '|';
    text += command;
    return text;
}

// The access policy uses this as the manifest's key and appends ":default" to refer to the
// module's default set, as in "core:window:default".
std::string module_manifest_name(std::string_view module) {
    std::string name = "core:";
    name += module;
    return name;
}

std::string allow_permission_name(std::string_view command) {
    return permission_name("allow-", command);
}

// Manifests get this permission for every command, granted or not; listing it there denies nothing
// by itself.
std::string deny_permission_name(std::string_view command) {
    return permission_name("deny-", command);
}

}  // namespace fendrel::bridge
