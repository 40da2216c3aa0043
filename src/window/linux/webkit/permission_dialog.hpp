#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

// Camera, microphone, location and notification requests of a page, put to the user.
namespace fendrel::window::gtk {

// Asks the user about `request` in a dialog over `parent` that names `site` and the permission;
// allowed only by the dialog's allow button, refused when it is dismissed. False for a kind of
// request this dialog does not ask about (the engine's default then applies).
bool ask_permission(GtkWindow* parent, WebKitPermissionRequest* request, const std::string& site);

}  // namespace fendrel::window::gtk
