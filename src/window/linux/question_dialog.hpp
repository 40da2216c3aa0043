#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "window/permission_prompt.hpp"

// A yes-or-no question put to the user over a window, answered later.
namespace fendrel::window::gtk {

// Shows `prompt` in a modal dialog over `parent` with a block and an allow button. `answer` runs
// once, on the main thread: true only for the allow button; closing the dialog, Escape or the
// parent going away answer false.
void ask_user(GtkWindow* parent, const PermissionPrompt& prompt,
              std::function<void(bool allowed)> answer);

}  // namespace fendrel::window::gtk
