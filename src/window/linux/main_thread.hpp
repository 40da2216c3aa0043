#pragma once

#include <functional>

// Work handed to the main thread's loop from any thread.
namespace fendrel::window::gtk {

// Runs `task` on the main loop: at once when called on the main thread while it runs the loop,
// else as soon as the loop gets to it.
void run_on_main_thread(std::function<void()> task);

}  // namespace fendrel::window::gtk
