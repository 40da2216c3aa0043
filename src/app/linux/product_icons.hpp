#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "app/settings.hpp"
#include "base/error.hpp"
#include "platform/linux/glib_owners.hpp"

// The product icon compiled into the program, in every size the icon file holds.
namespace fendrel::app::gtk {

// Every image of the icon, smallest first. Fails when the compiled-in file cannot be read.
base::Result<std::vector<platform::gtk::GObjectRef<GdkPixbuf>>> product_icons();

// The default window icon of the settings: the 32 x 32 image as RGBA pixels.
base::Result<window::Image> load_default_window_icon();

}  // namespace fendrel::app::gtk
