/*
 * Filters a menu in one forward pass: menu_item_stays judges single items, and kept_menu_items
 * settles the separators, whose fate depends on their neighbours.
 */
#include "window/context_menu.hpp"

namespace fendrel::window {

bool menu_item_stays(MenuItemKind kind, bool downloads_allowed) {
    switch (kind) {
        case MenuItemKind::new_window:
        case MenuItemKind::inspect:
        case MenuItemKind::separator:
            return false;
        case MenuItemKind::download:
            return downloads_allowed;
        case MenuItemKind::other:
            return true;
    }
    return false;
}

std::vector<bool> kept_menu_items(std::span<const MenuItemKind> items, bool downloads_allowed) {
    std::vector<bool> kept(items.size(), false);
    bool item_before = false;
    // The first separator since the last item that stays; it stays once another item follows.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t separator = kNone;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == MenuItemKind::separator) {
            // A separator ahead of the first kept item is passed over, and of several in a row
            // only the first is remembered.
            if (item_before && separator == kNone) {
                separator = i;
            }
            continue;
        }
        if (!menu_item_stays(items[i], downloads_allowed)) {
            continue;
        }
        // The items other, separator, inspect, separator, other give true, true, false, false,
        // true; a separator still pending at the end stays false.
        if (separator != kNone) {
            kept[separator] = true;
        }
        separator = kNone;
        kept[i] = true;
        item_before = true;
    }
    return kept;
}

}  // namespace fendrel::window
