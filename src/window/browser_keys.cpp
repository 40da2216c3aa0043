/*
 * Maps a key chord to a shell command, and tells which commands the page may take first. Both
 * functions are stateless.
 */
#include "window/browser_keys.hpp"

namespace fendrel::window {

BrowserCommand browser_command(const KeyChord& chord) {
    // Modifiers must match exactly, so a chord with an extra one stays with the page: Ctrl+R
    // reloads, but Ctrl+Shift+R and Ctrl+F5 give none.
    const bool plain = !chord.control && !chord.alt && !chord.shift;
    const bool control_only = chord.control && !chord.alt && !chord.shift;
    const bool alt_only = chord.alt && !chord.control && !chord.shift;
    switch (chord.key) {
        case BrowserKey::f5:
            return plain ? BrowserCommand::reload : BrowserCommand::none;
        case BrowserKey::r:
            return control_only ? BrowserCommand::reload : BrowserCommand::none;
        case BrowserKey::p:
            return control_only ? BrowserCommand::print : BrowserCommand::none;
        case BrowserKey::left:
            return alt_only ? BrowserCommand::back : BrowserCommand::none;
        case BrowserKey::right:
            return alt_only ? BrowserCommand::forward : BrowserCommand::none;
        case BrowserKey::other:
            return BrowserCommand::none;
    }
    // Reached only if the key holds a value outside the enumerators.
    return BrowserCommand::none;
}

bool page_may_keep(BrowserCommand command) {
    return command == BrowserCommand::reload || command == BrowserCommand::print;
}

}  // namespace fendrel::window
