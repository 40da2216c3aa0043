"""The commands a hosted page tries, with the answer each must get. Written out here rather than
read from the shell's catalogue, so that a fault in the catalogue shows as a failure."""

# Commands granted to the shell's own local content in window "main": a hosted page is refused
# every one of them all the same.
GRANTED = {
    "app": "version name sorel_version identifier bundle_type register_listener remove_listener "
           "supports_multiple_windows",
    "event": "listen unlisten emit emit_to",
    "image": "new from_bytes from_path rgba size",
    "menu": "new append prepend insert remove remove_at items get popup create_default "
            "set_as_app_menu set_as_window_menu text set_text is_enabled set_enabled "
            "set_accelerator set_as_windows_menu_for_nsapp set_as_help_menu_for_nsapp is_checked "
            "set_checked set_icon",
    "path": "resolve_directory resolve normalize join dirname extname basename is_absolute",
    "resources": "close",
    "tray": "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible "
            "set_temp_dir_path set_icon_as_template set_icon_with_as_template "
            "set_show_menu_on_left_click",
    "webview": "get_all_webviews webview_position webview_size internal_toggle_devtools",
    "window": "get_all_windows scale_factor inner_position outer_position inner_size outer_size "
              "is_fullscreen is_minimized is_maximized is_focused is_decorated is_resizable "
              "is_maximizable is_minimizable is_closable is_visible is_enabled title "
              "current_monitor primary_monitor monitor_from_point available_monitors "
              "cursor_position theme is_always_on_top activity_name scene_identifier "
              "internal_toggle_maximize",
}

GRANTED_COMMANDS = [f"plugin:{module}|{name}"
                    for module, names in GRANTED.items() for name in names.split()]

# Others: commands no page is granted, text outside the module form, an unknown module, and text
# that only percent-decoding turns back into itself.
OTHER_COMMANDS = [
    "plugin:window|set_title", "plugin:window|start_dragging", "plugin:window|close",
    "plugin:webview|create_webview_window", "plugin:app|exit", "plugin:app|remove_data_store",
    "plugin:window", "plugin:nosuch|thing", "title", "plugin:wïndow|títle ✓",
]

FETCH_COMMAND = "plugin:__SOREL_CHANNEL__|fetch"


def refusal(command):
    return f"Command {command} not allowed by ACL"


def calls():
    """(command, request headers, the error text the page must get) for every call."""
    cases = [(c, {}, refusal(c)) for c in GRANTED_COMMANDS + OTHER_COMMANDS]
    # The channel fetch passes the policy gate and is answered by the channel itself.
    cases += [
        (FETCH_COMMAND, {}, "missing channel id header"),
        (FETCH_COMMAND, {"Sorel-Channel-Id": "abc"}, "missing channel id header"),
        (FETCH_COMMAND, {"Sorel-Channel-Id": "4294967295"}, "data not found"),
    ]
    return cases
