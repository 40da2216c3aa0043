/*
 * Prunes the engine's context menu in place and reads out the names of what it holds. Each item is
 * first reduced to a kind, the kinds go as one list to kept_menu_items, and the flags that come
 * back decide which items leave the menu. Names are read from the menu as it stands at the call,
 * so a caller who wants the tidied items must tidy first.
 */
#include "window/linux/webkit/shell_context_menu.hpp"

#include "platform/linux/glib_owners.hpp"
#include "window/context_menu.hpp"

namespace fendrel::window::gtk {

namespace {

MenuItemKind kind_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) {
        return MenuItemKind::separator;
    }
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
            return MenuItemKind::new_window;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
            return MenuItemKind::download;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return MenuItemKind::inspect;
        // Custom items land here too, as does an action the engine may add later, until it gets a
        // case of its own.
        default:
            return MenuItemKind::other;
    }
}

// The menu's items, in their order; the menu owns them.
std::vector<WebKitContextMenuItem*> items_of(WebKitContextMenu* menu) {
    // A copy of the pointers, so that a caller can remove items from the menu without disturbing
    // the list it walks.
    std::vector<WebKitContextMenuItem*> items;
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        items.push_back(WEBKIT_CONTEXT_MENU_ITEM(item->data));
    }
    return items;
}

}  // namespace

void tidy_context_menu(WebKitContextMenu* menu, bool downloads_allowed) {
    const std::vector<WebKitContextMenuItem*> items = items_of(menu);
    std::vector<MenuItemKind> kinds;
    kinds.reserve(items.size());
    for (WebKitContextMenuItem* item : items) {
        kinds.push_back(kind_of(item));
    }
    const std::vector<bool> kept = kept_menu_items(kinds, downloads_allowed);
    // The flags match the items by position: {false, true, false} removes the first and third.
    // Removal changes the menu, not this vector, so the indexes stay right.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!kept[i]) {
            webkit_context_menu_remove(menu, items[i]);
        }
    }
}

std::vector<std::string> context_menu_items(WebKitContextMenu* menu) {
    std::vector<std::string> names;
    // Held for the whole loop, because the enum values looked up below belong to the class; their
    // nicks are copied into the result.
    const platform::gtk::GlibOwned<GEnumClass, g_type_class_unref> actions(
        static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION)));
    for (WebKitContextMenuItem* item : items_of(menu)) {
        if (webkit_context_menu_item_is_separator(item)) {
            names.emplace_back("separator");
            continue;
        }
        const GEnumValue* action =
            g_enum_get_value(actions.get(), webkit_context_menu_item_get_stock_action(item));
        names.emplace_back(action != nullptr ? action->value_nick : "unknown");
    }
    return names;
}

}  // namespace fendrel::window::gtk
