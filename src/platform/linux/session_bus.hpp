#pragma once

#include <gio/gio.h>

#include "platform/linux/glib_owners.hpp"

namespace fendrel::platform::gtk {

// The user's session bus, or none when the user has none. Only a bus the environment names, or
// the standard socket in the user's runtime folder, counts: asked for a bus it cannot find,
// GLib would try to start one through dbus-launch, which costs start-up time for a bus no other
// program of the session would share.
GObjectRef<GDBusConnection> session_bus();

}  // namespace fendrel::platform::gtk
