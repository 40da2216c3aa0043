#include "platform/win32/task_queue.hpp"

namespace fendrel::platform::win32 {

TaskQueue::TaskQueue(HWND target, const wchar_t* message_name)
    : target_(target), message_(RegisterWindowMessageW(message_name)) {}

void TaskQueue::post(Task task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Should the message queue be full, the work still runs with the next task message.
    PostMessageW(target_, message_, 0, 0);
}

void TaskQueue::run_pending(const std::function<void()>& after_each) {
    std::deque<Task> ready;
    {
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
