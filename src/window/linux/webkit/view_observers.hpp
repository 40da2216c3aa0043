#pragma once

#include "window/linux/webkit/find_bar.hpp"
#include "window/linux/webkit/notice_bar.hpp"
#include "window/linux/webkit/shell_context_menu.hpp"

// What a test build hears of a web view as the user sees it; all empty in the product.
namespace fendrel::window::gtk {

struct ViewObservers {
    NoticeObserver notice;
    FindObserver find;
    MenuObserver menu;
};

}  // namespace fendrel::window::gtk
