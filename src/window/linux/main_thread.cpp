/*
 * Moves the task to the heap and passes its ownership to GLib, whose destroy callback frees it
 * afterwards.
 */
#include "window/linux/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace fendrel::window::gtk {

void run_on_main_thread(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Ends after one run; G_SOURCE_CONTINUE would have the task called again.
            return G_SOURCE_REMOVE;
        },
        owned.release(),
        [](gpointer data) {
            const std::unique_ptr<std::function<void()>> done(
                static_cast<std::function<void()>*>(data));
        });
}

}  // namespace fendrel::window::gtk
