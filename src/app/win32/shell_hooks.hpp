#pragma once

#include "app/win32/win32_shell.hpp"

namespace fendrel::app::win32 {

// What the shipped program runs with: the WebView2 runtime check and web views from WebView2
// with the application's page bridge. Test builds of the program start from it too.
ShellHooks shell_hooks();

}  // namespace fendrel::app::win32
