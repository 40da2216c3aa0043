#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Which items of the engine's own context menu the shell shows. The shell opens no new window,
// has no developer tools, and lets a page's downloads through only as its download gate says.
namespace fendrel::window {

enum class MenuItemKind : std::uint8_t {
    separator,
    // Opening a link, image, frame, video or audio in a new window.
    new_window,
    // Saving a link's target, an image, a video or an audio to disk.
    download,
    // Inspecting an element in the developer tools.
    inspect,
    // Everything else: history, reload, clipboard, editing, spelling, media controls.
    other,
};

// Whether an item that is no separator stays in the menu.
bool menu_item_stays(MenuItemKind kind, bool downloads_allowed);

// For each item of the menu in its order, whether it stays: the items as menu_item_stays says,
// and each separator that still has an item that stays on both sides of it, once, so that no
// separator leads, trails or doubles another.
std::vector<bool> kept_menu_items(std::span<const MenuItemKind> items, bool downloads_allowed);

}  // namespace fendrel::window
