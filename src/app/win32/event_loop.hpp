#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "base/error.hpp"
#include "platform/process.hpp"
#include "platform/win32/task_queue.hpp"
#include "platform/win32/unique_handle.hpp"
#include "window/os_version.hpp"

// The window event loop of the main thread: the event-target window, the queue of work other
// threads hand to the main thread, the loop wake-up thread for timed work, and the message cycle.
namespace fendrel::app::win32 {

using platform::win32::TaskQueue;

class EventLoop {
  public:
    // Makes the process DPI aware, creates the event-target window, opts into the system's dark
    // theme and starts the loop wake-up thread, waiting until it has reported itself.
    static base::Result<std::unique_ptr<EventLoop>> create(const window::OsVersion& os_version);

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    HWND target_window() const { return target_.get(); }

    // Any thread.
    void post(platform::win32::TaskQueue::Task task);
    const std::shared_ptr<TaskQueue>& tasks() const { return tasks_; }
    void post_after(std::chrono::milliseconds delay, platform::win32::TaskQueue::Task task);

    // Main thread. Handles the ready event with `on_ready`, then takes one message at a time
    // until an exit is requested or a quit message arrives. Yields the exit code, or the fatal
    // error raised while it ran.
    base::Result<int> run(const std::function<base::Result<void>()>& on_ready);

    // Main thread. The loop ends after the message being handled; a wait that dispatches the
    // thread's messages meanwhile (the web view's creation) ends too, with an error.
    void request_exit(int code);
    // Whether an exit has been requested: a failure that follows it is the end it asked for.
    bool exit_requested() const { return exit_code_.has_value(); }
    // Main thread. Ends the loop with `error` once the message being handled has been
    // dispatched; the first one raised wins.
    void raise_fatal(base::Error error);

  private:
    struct Wakeups;
    struct Private {};

  public:
    EventLoop(Private, platform::win32::UniqueWindow target);

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    base::Result<void> start_wakeup_thread();
    std::optional<base::Result<int>> outcome();

    platform::win32::UniqueWindow target_;
    std::shared_ptr<platform::win32::TaskQueue> tasks_;
    std::shared_ptr<Wakeups> wakeups_;
    platform::Thread wakeup_thread_;
    std::optional<int> exit_code_;
    std::optional<base::Error> fatal_;
};

}  // namespace fendrel::app::win32
