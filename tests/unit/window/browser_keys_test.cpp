/*
 * Checks which browser command a key chord stands for, and which commands a page may keep for
 * itself. Modifiers have to match exactly: Control+R reloads, while R alone or Control+Shift+R
 * gives none.
 */
#include "window/browser_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

TEST(BrowserKeys, EachShortcutWithItsOwnModifiersOnly) {
    using K = BrowserKey;
    using C = BrowserCommand;
    struct Case {
        // The flags after the key are control, alt and shift in that order, so {K::left, false,
        // true} is Alt+Left. Flags left out are off.
        KeyChord chord;
        BrowserCommand command;
    };
    for (const auto& [chord, command] : std::vector<Case>{
             {{K::f5}, C::reload},
             {{K::r, true}, C::reload},
             {{K::p, true}, C::print},
             {{K::left, false, true}, C::back},
             {{K::right, false, true}, C::forward},
             // Other modifiers make other shortcuts, which belong to the page or the desktop.
             {{K::f5, true}, C::none},
             {{K::r}, C::none},
             {{K::r, true, false, true}, C::none},
             {{K::p, true, true}, C::none},
             {{K::left}, C::none},
             {{K::left, true, true}, C::none},
             {{K::right, false, true, true}, C::none},
             {{K::other, true}, C::none},
         }) {
        EXPECT_EQ(browser_command(chord), command)
            << static_cast<int>(chord.key) << " control " << chord.control << " alt " << chord.alt
            << " shift " << chord.shift;
    }
}

// The answer depends on the command and not on the chord, so F5 and Control+R are treated alike.
TEST(BrowserKeys, ThePageMayKeepReloadAndPrintButNotHistory) {
    EXPECT_TRUE(page_may_keep(BrowserCommand::reload));
    EXPECT_TRUE(page_may_keep(BrowserCommand::print));
    EXPECT_FALSE(page_may_keep(BrowserCommand::back));
    EXPECT_FALSE(page_may_keep(BrowserCommand::forward));
}

}  // namespace
}  // namespace fendrel::window
