/*
 * Reduces a GDK key press to the chord that browser_command() looks up, as the find bar does for
 * keys pressed in its entry.
 */
#include "window/linux/webkit/key_chord.hpp"

namespace fendrel::window::gtk {

KeyChord key_chord(const GdkEventKey& event) {
    // The default mask drops Caps Lock, Num Lock and mouse buttons, so these do not disturb a
    // shortcut.
    const auto state =
        static_cast<GdkModifierType>(event.state & gtk_accelerator_get_default_mod_mask());
    KeyChord chord{.control = (state & GDK_CONTROL_MASK) != 0,
                   .alt = (state & GDK_MOD1_MASK) != 0,
                   .shift = (state & GDK_SHIFT_MASK) != 0};
    // With Shift or Caps Lock the key arrives as a capital: F is lowered to f, and Shift is still
    // told by chord.shift.
    switch (gdk_keyval_to_lower(event.keyval)) {
        case GDK_KEY_F3:
            chord.key = BrowserKey::f3;
            break;
        case GDK_KEY_F5:
            chord.key = BrowserKey::f5;
            break;
        case GDK_KEY_f:
            chord.key = BrowserKey::f;
            break;
        case GDK_KEY_r:
            chord.key = BrowserKey::r;
            break;
        case GDK_KEY_p:
            chord.key = BrowserKey::p;
            break;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            chord.key = BrowserKey::left;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            chord.key = BrowserKey::right;
            break;
        default:
            break;
    }
    return chord;
}

}  // namespace fendrel::window::gtk
