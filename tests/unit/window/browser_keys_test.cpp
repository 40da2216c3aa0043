/*
 * Checks, row by row, which command a key chord gives and which commands a page may keep for
 * itself. The first test feeds chords to browser_command, the second feeds commands to
 * page_may_keep, and neither carries state from one row to the next.
 */
#include "window/browser_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

// The modifiers have to match exactly, and the absent ones count too: F3 alone finds the next
// match, shift with F3 the previous one, and control with shift and F3 gives none. A chord that
// fits no shortcut yields none rather than the nearest command.
TEST(BrowserKeys, EachShortcutWithItsOwnModifiersOnly) {
    using K = BrowserKey;
    using C = BrowserCommand;
    struct Case {
        KeyChord chord;
        BrowserCommand command;
    };
    for (const auto& [chord, command] : std::vector<Case>{
             {{K::f5}, C::reload},
             {{K::r, true}, C::reload},
             {{K::p, true}, C::print},
             {{K::left, false, true}, C::back},
             {{K::right, false, true}, C::forward},
             {{K::f, true}, C::find},
             {{K::f3}, C::find_next},
             {{K::f3, false, false, true}, C::find_previous},
             // Other modifiers make other shortcuts, which belong to the page or the desktop.
             {{K::f5, true}, C::none},
             {{K::r}, C::none},
             {{K::r, true, false, true}, C::none},
             {{K::p, true, true}, C::none},
             {{K::left}, C::none},
             {{K::left, true, true}, C::none},
             {{K::right, false, true, true}, C::none},
             {{K::f}, C::none},
             {{K::f, true, false, true}, C::none},
             {{K::f, true, true}, C::none},
             {{K::f3, true}, C::none},
             {{K::f3, false, true}, C::none},
             {{K::f3, true, false, true}, C::none},
             {{K::other, true}, C::none},
         }) {
        EXPECT_EQ(browser_command(chord), command)
            << static_cast<int>(chord.key) << " control " << chord.control << " alt " << chord.alt
            << " shift " << chord.shift;
    }
}

// The command none has no row here, so this test settles nothing about the answer for it.
TEST(BrowserKeys, ThePageMayKeepReloadPrintAndFindButNotHistory) {
    using C = BrowserCommand;
    struct Case {
        BrowserCommand command;
        bool kept;
    };
    for (const auto& [command, kept] : std::vector<Case>{
             {C::reload, true},
             {C::print, true},
             {C::find, true},
             {C::find_next, true},
             {C::find_previous, true},
             {C::back, false},
             {C::forward, false},
         }) {
        EXPECT_EQ(page_may_keep(command), kept) << static_cast<int>(command);
    }
}

}  // namespace
}  // namespace fendrel::window
