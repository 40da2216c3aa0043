/*
 * Passes tasks from posting threads to the thread that calls run_pending(), with a window message
 * as the wake-up. The mutex guards the deque and the handed-over flag, and is released before a
 * task runs or goes to the successor.
 */
#include "platform/win32/task_queue.hpp"

#include <utility>

namespace fendrel::platform::win32 {

TaskQueue::TaskQueue(HWND target, const wchar_t* message_name, std::shared_ptr<TaskQueue> successor)
    : target_(target),
      message_(RegisterWindowMessageW(message_name)),
      successor_(std::move(successor)) {}

void TaskQueue::post(Task task) {
    {
        const std::lock_guard lock(mutex_);
        if (!handed_over_) {
            tasks_.push_back(std::move(task));
            // A moved-from std::function has an unspecified state, so it is cleared to make the
            // test below reliable.
            task = nullptr;
        }
    }
    if (task) {
        successor_->post(std::move(task));
        return;
    }
    // Should the message queue be full, the work still runs with the next task message.
    PostMessageW(target_, message_, 0, 0);
}

void TaskQueue::hand_over() {
    // Without a successor the flag stays false, so post() never follows a null successor.
    if (!successor_) {
        return;
    }
    std::deque<Task> queued;
    {
        // Flag and swap share one lock: a concurrent post() either lands in the swapped deque or
        // sees the flag.
        const std::lock_guard lock(mutex_);
        handed_over_ = true;
        queued.swap(tasks_);
    }
    for (Task& task : queued) {
        successor_->post(std::move(task));
    }
}

void TaskQueue::run_pending(const std::function<void()>& after_each) {
    std::deque<Task> ready;
    {
        // Swapping lets tasks call post() without deadlock. One call may drain several tasks, and
        // their later messages then find nothing.
        const std::lock_guard lock(mutex_);
        ready.swap(tasks_);
    }
    for (Task& task : ready) {
        task();
        if (after_each) {
            after_each();
        }
    }
}

}  // namespace fendrel::platform::win32
