#include "window/context_menu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

using K = MenuItemKind;

TEST(ContextMenu, WhatStaysOfEachKind) {
    struct Case {
        MenuItemKind kind;
        bool downloads_allowed;
        bool stays;
    };
    for (const auto& [kind, downloads_allowed, stays] : std::vector<Case>{
             {K::other, false, true},
             {K::other, true, true},
             // The shell opens no new window and has no developer tools, whatever the page.
             {K::new_window, false, false},
             {K::new_window, true, false},
             {K::inspect, false, false},
             {K::inspect, true, false},
             {K::download, false, false},
             {K::download, true, true},
         }) {
        EXPECT_EQ(menu_item_stays(kind, downloads_allowed), stays)
            << static_cast<int>(kind) << " downloads allowed " << downloads_allowed;
    }
}

TEST(ContextMenu, NoSeparatorLeadsTrailsOrDoubles) {
    const K s = K::separator;
    const K o = K::other;
    struct Case {
        std::vector<MenuItemKind> items;
        bool downloads_allowed;
        std::vector<bool> kept;
    };
    for (const auto& [items, downloads_allowed, kept] : std::vector<Case>{
             {{}, false, {}},
             {{o, s, o}, false, {true, true, true}},
             // A link: its new-window item goes, its download too when downloads are not allowed.
             {{K::new_window, K::download, o, s, o, o},
              false,
              {false, false, true, true, true, true}},
             {{K::new_window, K::download, o, s, o}, true, {false, true, true, true, true}},
             // The only item of a group goes: its separator would double the next one.
             {{o, s, K::new_window, s, o}, false, {true, true, false, false, true}},
             // Removed items at the start or the end leave no separator there.
             {{K::new_window, s, o}, false, {false, false, true}},
             {{o, s, K::inspect}, false, {true, false, false}},
             {{s, s, o, s, s}, false, {false, false, true, false, false}},
             {{K::inspect}, true, {false}},
             {{s}, false, {false}},
         }) {
        EXPECT_EQ(kept_menu_items(items, downloads_allowed), kept) << items.size();
    }
}

}  // namespace
}  // namespace fendrel::window
