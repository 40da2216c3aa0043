/*
 * Runs the main thread's message loop around a hidden window through which other code hands it
 * work. Posted tasks go into a queue tied to that window, and the window procedure runs them when
 * the queue's message is dispatched. Delayed tasks first wait on a second thread, which only moves
 * them into the same queue once due, so they too run from the window procedure. The run ends when
 * a handler has recorded an exit code or a fatal error, which is checked between messages.
 */
#include "app/win32/event_loop.hpp"

#include "platform/win32/system_error.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/system_theme.hpp"

namespace fendrel::app::win32 {

namespace {

constexpr const wchar_t* kTargetClassName = L"Fendrel Event Target";
constexpr std::size_t kWakeupThreadStack = 2 * platform::kMebibyte;

UINT wakeup_ready_message() {
    return RegisterWindowMessageW(L"Fendrel.WakeupThreadReady");
}

}  // namespace

// Timed work waiting for its time, served by the loop wake-up thread.
struct EventLoop::Wakeups {
    // Guards both the due list and the stop flag.
    std::mutex mutex;
    std::condition_variable changed;
    // Ordered by time, so the first entry is the next one due; entries with equal times keep the
    // order they were added in.
    std::multimap<std::chrono::steady_clock::time_point, platform::win32::TaskQueue::Task> due;
    bool stopping = false;
};

EventLoop::EventLoop(Private, platform::win32::UniqueWindow target)
    : target_(std::move(target)),
      tasks_(
          std::make_shared<platform::win32::TaskQueue>(target_.get(), L"Fendrel.MainThreadTask")),
      wakeups_(std::make_shared<Wakeups>()) {}

// The flag is set under the mutex so the thread cannot miss it between its check and its wait.
// Timed work still waiting is dropped.
EventLoop::~EventLoop() {
    {
        const std::lock_guard lock(wakeups_->mutex);
        wakeups_->stopping = true;
    }
    wakeups_->changed.notify_all();
    wakeup_thread_.join();
    // Messages that arrive while the window is being destroyed then find no loop and get default
    // handling.
    SetWindowLongPtrW(target_.get(), GWLP_USERDATA, 0);
}

base::Result<std::unique_ptr<EventLoop>> EventLoop::create(const window::OsVersion& os_version) {
    // The process's DPI awareness is start-up's, set once before OLE makes its window.
    // The event-target window: never shown, never focused.
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &EventLoop::procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kTargetClassName;
    // An existing class is accepted, so a loop can be created again in the same process.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return std::unexpected(platform::win32::last_error("RegisterClassExW failed"));
    }
    platform::win32::UniqueWindow target(CreateWindowExW(
        WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW, kTargetClassName,
        L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!target) {
        return std::unexpected(platform::win32::last_error("CreateWindowExW failed"));
    }
    auto loop = std::make_unique<EventLoop>(Private{}, std::move(target));
    // Until this is stored, the procedure sees null, as it does for the messages sent during
    // CreateWindowExW. The loop lives on the heap, so the address stays valid when the owning
    // pointer moves.
    SetWindowLongPtrW(loop->target_window(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(loop.get()));

    window::win32::opt_into_dark_mode(os_version);

    if (auto started = loop->start_wakeup_thread(); !started) {
        return std::unexpected(started.error());
    }
    return loop;
}

base::Result<void> EventLoop::start_wakeup_thread() {
    const UINT ready = wakeup_ready_message();
    auto thread = platform::Thread::start(
        kWakeupThreadStack, {},
        [target = target_window(), ready, tasks = tasks_, wakeups = wakeups_] {
            PostMessageW(target, ready, 0, 0);
            std::unique_lock lock(wakeups->mutex);
            while (!wakeups->stopping) {
                if (wakeups->due.empty()) {
                    wakeups->changed.wait(lock);
                    continue;
                }
                const auto first = wakeups->due.begin();
                // Every wake-up looks at the first entry afresh. If the thread waits for work due
                // in 500 ms and work due in 100 ms is added, the notification wakes it and it
                // waits for the 100 ms entry instead.
                if (first->first > std::chrono::steady_clock::now()) {
                    wakeups->changed.wait_until(lock, first->first);
                    continue;
                }
                // Moved out first, because erasing the entry destroys what it holds.
                platform::win32::TaskQueue::Task task = std::move(first->second);
                wakeups->due.erase(first);
                tasks->post(std::move(task));
            }
        });
    if (!thread) {
        return std::unexpected(base::Error("failed to spawn thread: " + thread.error().message(),
                                           thread.error().code().value_or(0))
                                   .as_complete_report());
    }
    wakeup_thread_ = std::move(*thread);

    // The thread is there once its message is.
    MSG message;
    // The filter takes only the ready message, so tasks posted meanwhile stay queued for the run.
    if (GetMessageW(&message, target_window(), ready, ready) == -1) {
        return std::unexpected(platform::win32::last_error("GetMessageW failed"));
    }
    return {};
}

void EventLoop::post(platform::win32::TaskQueue::Task task) {
    tasks_->post(std::move(task));
}

void EventLoop::post_after(std::chrono::milliseconds delay, platform::win32::TaskQueue::Task task) {
    {
        const std::lock_guard lock(wakeups_->mutex);
        // The deadline is on the steady clock, so changes to the system time do not shift it. A
        // zero delay still goes through the wake-up thread and the queue.
        wakeups_->due.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    }
    wakeups_->changed.notify_all();
}

std::optional<base::Result<int>> EventLoop::outcome() {
    // A fatal error outranks an exit code when both are set.
    if (fatal_) {
        return std::unexpected(*fatal_);
    }
    if (exit_code_) {
        return *exit_code_;
    }
    return std::nullopt;
}

base::Result<int> EventLoop::run(const std::function<base::Result<void>()>& on_ready) {
    if (auto ready = on_ready(); !ready) {
        return std::unexpected(ready.error());
    }
    MSG message;
    while (true) {
        // Checked before the first wait as well, so an exit requested during on_ready ends the run
        // without waiting for a message.
        if (auto done = outcome()) {
            // The quit message request_exit posted for nested waits has done its work.
            PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            return *done;
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            return std::unexpected(platform::win32::last_error("GetMessageW failed"));
        }
        if (got == 0) {
            return 0;  // a quit message ends the run normally
        }
        // There are no menus, so no accelerator takes the message first.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void EventLoop::request_exit(int code) {
    // The first code wins: after request_exit(0), a later request_exit(3) changes nothing.
    if (!exit_code_) {
        exit_code_ = code;
        // Nested waits take their messages themselves: the quit message ends them at once,
        // whether or not what they wait for ever comes.
        PostQuitMessage(code);
    }
}

void EventLoop::raise_fatal(base::Error error) {
    // Keeps the first error. Nothing is posted here; the run sees the error at its next check of
    // the outcome.
    if (!fatal_) {
        fatal_ = std::move(error);
    }
}

LRESULT CALLBACK EventLoop::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* loop = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (loop != nullptr && message == loop->tasks_->message()) {
        loop->tasks_->run_pending();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace fendrel::app::win32
