#include "platform/linux/main_thread.hpp"

#include <glib.h>

#include <memory>

namespace fendrel::platform::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer task) {
    (*static_cast<Task*>(task))();
    return G_SOURCE_REMOVE;
}

void free_task(gpointer task) {
    const std::unique_ptr<Task> done(static_cast<Task*>(task));
}

// The loop takes the task over; it frees it after running it, or with the loop if it never does.
gpointer handed_over(Task task) {
    return std::make_unique<Task>(std::move(task)).release();
}

}  // namespace

void run_on_main_thread(std::function<void()> task) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_task, handed_over(std::move(task)),
                               &free_task);
}

void run_when_idle(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &run_task, handed_over(std::move(task)), &free_task);
}

}  // namespace fendrel::platform::gtk
