#pragma once

#include "window/win32/native_window.hpp"
#include "window/window_table.hpp"

namespace fendrel::window::win32 {

using WindowTable = window::WindowTable<NativeWindow>;

}  // namespace fendrel::window::win32
