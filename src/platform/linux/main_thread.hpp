#pragma once

#include <functional>
#include <memory>

// Work handed to the main thread's loop from any thread.
namespace fendrel::platform::gtk {

// Runs `task` on the main loop: at once when called on the main thread while it runs the loop,
// else as soon as the loop gets to it.
void run_on_main_thread(std::function<void()> task);

// Runs `task` on the main loop once it is idle: after whatever it is handling now.
void run_when_idle(std::function<void()> task);

// Shares an engine object that belongs to the main thread: the last owner to let go releases it
// there, whichever thread that owner is on.
template <class T>
std::shared_ptr<T> shared_on_main_thread(T* owned, void (*release)(T*)) {
    return std::shared_ptr<T>(
        owned, [release](T* done) { run_on_main_thread([done, release] { release(done); }); });
}

}  // namespace fendrel::platform::gtk
