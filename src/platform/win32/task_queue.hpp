#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Work handed to the main thread. Any thread may post; the main thread runs the work when its
// target window takes the queue's registered message.
namespace fendrel::platform::win32 {

class TaskQueue {
  public:
    using Task = std::function<void()>;

    // `message_name` names the registered message posted to `target` for each task. Work for a
    // target that is gone goes on to `successor`, when there is one.
    TaskQueue(HWND target, const wchar_t* message_name,
              std::shared_ptr<TaskQueue> successor = nullptr);
    void post(Task task);
    // Main thread, as the target window goes: what is queued, and whatever is posted later,
    // goes to the successor instead of waiting for a message that will never come.
    void hand_over();
    // Main thread: runs what is queued now (work posted meanwhile waits for its own message),
    // calling `after_each` after every task.
    void run_pending(const std::function<void()>& after_each = nullptr);
    UINT message() const { return message_; }

  private:
    const HWND target_;
    const UINT message_;
    const std::shared_ptr<TaskQueue> successor_;
    std::mutex mutex_;
    std::deque<Task> tasks_;
    bool handed_over_ = false;
};

}  // namespace fendrel::platform::win32
