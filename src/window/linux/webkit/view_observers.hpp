#pragma once

#include <functional>
#include <string_view>

#include "window/linux/webkit/find_bar.hpp"
#include "window/linux/webkit/notice_bar.hpp"
#include "window/linux/webkit/shell_context_menu.hpp"

// What a test build hears of a web view as the user sees it; all empty in the product.
namespace fendrel::window::gtk {

// Hears the title of every page shown in place of one that could not be loaded.
using LoadFailureObserver = std::function<void(std::string_view title)>;

struct ViewObservers {
    NoticeObserver notice;
    FindObserver find;
    MenuObserver menu;
    LoadFailureObserver load_failure;
};

}  // namespace fendrel::window::gtk
