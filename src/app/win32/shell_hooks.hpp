#pragma once

#include "app/win32/application.hpp"

namespace fendrel::app::win32 {

// What the shipped program runs with: the WebView2 runtime check and web views from WebView2
// with the application's page bridge. Test builds of the program start from it too.
ApplicationHooks shell_hooks();

}  // namespace fendrel::app::win32
