/*
 * Matches a key press to a browser command by its exact modifiers, and separately tells which
 * commands the page may take for itself. Neither function keeps state: the command that
 * browser_command returns is what page_may_keep takes.
 */
#include "window/browser_keys.hpp"

namespace fendrel::window {

BrowserCommand browser_command(const KeyChord& chord) {
    // Each of the four flags demands that the other modifiers be up, so Ctrl+Shift+R is no reload
    // and Ctrl+Alt+P no print: both give none.
    const bool plain = !chord.control && !chord.alt && !chord.shift;
    const bool control_only = chord.control && !chord.alt && !chord.shift;
    const bool alt_only = chord.alt && !chord.control && !chord.shift;
    const bool shift_only = chord.shift && !chord.control && !chord.alt;
    switch (chord.key) {
        // The one key with two commands: Shift alone turns the search backwards, while Ctrl+F3
        // gives none.
        case BrowserKey::f3:
            if (plain) {
                return BrowserCommand::find_next;
            }
            return shift_only ? BrowserCommand::find_previous : BrowserCommand::none;
        case BrowserKey::f5:
            return plain ? BrowserCommand::reload : BrowserCommand::none;
        case BrowserKey::f:
            return control_only ? BrowserCommand::find : BrowserCommand::none;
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
    return BrowserCommand::none;
}

bool page_may_keep(BrowserCommand command) {
    switch (command) {
        case BrowserCommand::reload:
        case BrowserCommand::print:
        case BrowserCommand::find:
        case BrowserCommand::find_next:
        case BrowserCommand::find_previous:
            return true;
        case BrowserCommand::back:
        case BrowserCommand::forward:
        // False for none as well, so false alone does not mean that the key has a command: compare
        // with none first.
        case BrowserCommand::none:
            return false;
    }
    return false;
}

}  // namespace fendrel::window
