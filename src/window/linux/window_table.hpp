#pragma once

#include "window/linux/native_window.hpp"
#include "window/window_table.hpp"

namespace fendrel::window::gtk {

using WindowTable = window::WindowTable<NativeWindow>;

}  // namespace fendrel::window::gtk
