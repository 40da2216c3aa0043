#pragma once

#include <gtk/gtk.h>

#include "window/browser_keys.hpp"

// A key press as the browser's keyboard shortcuts name it.
namespace fendrel::window::gtk {

// The chord of the press, with the key `other` for one that is no browser key.
KeyChord key_chord(const GdkEventKey& event);

}  // namespace fendrel::window::gtk
