#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/linux/glib_owners.hpp"

// The application object of the GTK shell: the toolkit's own, which also hands a Wayland
// launcher's activation token on to the running instance.
namespace fendrel::app::gtk {

// A launcher on a Wayland desktop may name its start only in XDG_ACTIVATION_TOKEN, which this
// toolkit does not read (it reads DESKTOP_STARTUP_ID, and before the program's code runs). Taken
// here before the toolkit starts, with DESKTOP_STARTUP_ID absent, the token goes with a second
// start's activation as its startup id, so the running window comes forward with it. A token is
// spent once taken: programs started from here do not inherit it. Before the toolkit starts.
platform::gtk::OwnedString take_activation_token();

// The application object for the identifier (null if it is not a valid one), carrying the token
// taken, if any.
platform::gtk::GObjectRef<GtkApplication> make_shell_application(
    const std::string& identifier, GApplicationFlags flags,
    platform::gtk::OwnedString activation_token);

}  // namespace fendrel::app::gtk
