#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

// The engine's own context menu, less what cannot work in the shell: no item opens a new window
// or the developer tools, the download items stay only where the page's downloads are allowed,
// and no separator is left at either end or beside another.
namespace fendrel::window::gtk {

// Hears of the items of each menu as it is about to show, by the engine's names of their actions
// ("separator" for a separator); a test build's observer, empty in the product.
using MenuObserver = std::function<void(const std::vector<std::string>& items)>;

void tidy_context_menu(WebKitContextMenu* menu, bool downloads_allowed);

// The names of the menu's items, in their order.
std::vector<std::string> context_menu_items(WebKitContextMenu* menu);

}  // namespace fendrel::window::gtk
