/*
 * Runs a real event loop on the test's own thread and checks how a run starts, does posted and
 * timed work, and ends. The fixture makes a fresh loop for each test. Since run() keeps the thread
 * until the loop ends, a test does its work in the ready callback, which posts tasks or asks for
 * the exit, and looks at the captured results after run() has returned. The last test instead
 * watches the executable's GetProcAddress import while a second loop is created.
 */
#include "app/win32/event_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>

#include "import_redirect.hpp"
#include "window/win32/system_info.hpp"

namespace fendrel::app::win32 {
namespace {

class EventLoopTest : public testing::Test {
  protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can use loop
    // without a null check.
    void SetUp() override {
        auto created = EventLoop::create(window::win32::real_os_version());
        ASSERT_TRUE(created) << created.error().diagnostic();
        loop = std::move(*created);
    }

    base::Result<int> run(std::function<base::Result<void>()> on_ready) {
        return loop->run(on_ready);
    }

    std::unique_ptr<EventLoop> loop;
};

TEST_F(EventLoopTest, TheEventTargetWindowNeverShowsNorTakesFocus) {
    const HWND target = loop->target_window();
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(IsWindowVisible(target));
    const auto style = static_cast<DWORD>(GetWindowLongW(target, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongW(target, GWL_EXSTYLE));
    EXPECT_EQ(style & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    // The style is compared through a mask: these four bits must be set, and other bits may be
    // anything.
    const DWORD wanted = WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    EXPECT_EQ(ex_style & wanted, wanted);
    RECT rect{};
    GetWindowRect(target, &rect);
    EXPECT_EQ(rect.right - rect.left, 0);
    EXPECT_EQ(rect.bottom - rect.top, 0);
}

TEST_F(EventLoopTest, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
    const DWORD main_thread = GetCurrentThreadId();
    DWORD ran_on = 0;
    std::thread worker;
    const auto result = run([&]() -> base::Result<void> {
        worker = std::thread([&] {
            loop->post([&] {
                // The task itself asks for the exit, so a run that ends with 7 proves that it was
                // executed.
                ran_on = GetCurrentThreadId();
                loop->request_exit(7);
            });
        });
        return {};
    });
    // Joining has to wait until run() is back, as the thread is started inside it; a std::thread
    // destroyed while still joinable would terminate the program.
    worker.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 7);
    EXPECT_EQ(ran_on, main_thread);
}

TEST_F(EventLoopTest, TimedWorkWaitsForItsTime) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Clock::time_point ran_at;
    std::vector<int> order;
    const auto result = run([&]() -> base::Result<void> {
        // The later task is posted first, so the order 1, 2 can only come from the due times and
        // not from the order of posting.
        loop->post_after(std::chrono::milliseconds(150), [&] {
            order.push_back(2);
            ran_at = Clock::now();
            loop->request_exit(0);
        });
        loop->post_after(std::chrono::milliseconds(20), [&] { order.push_back(1); });
        return {};
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The start was taken before posting, which makes 150 ms a firm lower bound. There is no upper
    // one, as a loaded machine may be late.
    EXPECT_GE(ran_at - start, std::chrono::milliseconds(150));
}

TEST_F(EventLoopTest, AQuitMessageEndsTheRunWithExitCodeZero) {
    const auto result = run([]() -> base::Result<void> {
        PostQuitMessage(3);
        return {};
    });
    ASSERT_TRUE(result);
    // The 3 given to PostQuitMessage is not passed on: a run ended by a quit message counts as a
    // normal end.
    EXPECT_EQ(*result, 0);
}

TEST_F(EventLoopTest, AFatalErrorEndsTheRunAfterTheMessageBeingHandled) {
    bool finished_task = false;
    bool later_task_ran = false;
    const auto result = run([&]() -> base::Result<void> {
        loop->post([&] {
            // Raising an error does not interrupt the task: the second call and the flag are still
            // reached, and the first error is the one reported.
            loop->raise_fatal(base::Error("first fault"));
            loop->raise_fatal(base::Error("second fault"));
            finished_task = true;
        });
        loop->post_after(std::chrono::milliseconds(200), [&] { later_task_ran = true; });
        return {};
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "first fault");
    EXPECT_TRUE(finished_task);
    EXPECT_FALSE(later_task_ran);
}

TEST_F(EventLoopTest, AFailedReadyEventEndsTheRunAtOnce) {
    bool posted_ran = false;
    const auto result = run([&]() -> base::Result<void> {
        // Posted before the failure is returned, so the work is already waiting when the run ends
        // and must still not be done.
        loop->post([&] { posted_ran = true; });
        return std::unexpected(base::Error("window refused"));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "window refused");
    EXPECT_FALSE(posted_ran);
}

TEST_F(EventLoopTest, AnExitRequestedWhileReadyEndsTheRunBeforeWaiting) {
    const auto result = run([&]() -> base::Result<void> {
        loop->request_exit(0);
        return {};
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 0);
    // The quit that ends nested waits is not left behind for the thread's next loop.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(EventLoopTest, AnExitRequestEndsAWaitThatDispatchesMessages) {
    // As the web view's creation waits for the runtime: its own message cycle, which a
    // runtime that never answers would keep going for ever.
    bool waited_out = false;
    const auto result = run([&]() -> base::Result<void> {
        loop->post([&] { loop->request_exit(0); });
        MSG message;
        // GetMessageW gives 0 for a quit message and -1 for an error, so the condition stops on
        // both. The ready callback has not returned yet, so the posted exit request has to be
        // carried out by the dispatching in this inner loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
        waited_out = true;
        return {};
    });
    EXPECT_TRUE(waited_out);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 0);
}

// Looks of the executable's code for a function that sets the process's DPI awareness.
std::atomic<int> awareness_lookups{0};
// The import's former target, which the hook forwards to; null until the first redirection.
void* system_get_proc_address = nullptr;
FARPROC WINAPI counting_get_proc_address(HMODULE module, LPCSTR name) {
    // Names only: an ordinal is a small number in the pointer's place.
    if (reinterpret_cast<std::uintptr_t>(name) > 0xFFFF) {
        const std::string_view wanted(name);
        if (wanted.starts_with("SetProcessDpiAware") || wanted == "SetProcessDPIAware") {
            ++awareness_lookups;
        }
    }
    return reinterpret_cast<decltype(&GetProcAddress)>(system_get_proc_address)(module, name);
}

// The former target is asked for only while none is stored. If the test is repeated in one
// process, the import already points at the hook, and storing that would make the hook call itself
// without end.
TEST_F(EventLoopTest, TheLoopLeavesTheProcessDpiAwarenessToStartUp) {
    // Start-up sets it once, before OLE makes its window; a second setting would come later.
    // (The system may make every process aware already, so the awareness itself shows nothing.)
    ASSERT_TRUE(test_hooks::redirect_import(
        "GetProcAddress", reinterpret_cast<void*>(&counting_get_proc_address),
        system_get_proc_address == nullptr ? &system_get_proc_address : nullptr));
    awareness_lookups = 0;
    auto another = EventLoop::create(window::win32::real_os_version());
    ASSERT_TRUE(another);
    EXPECT_EQ(awareness_lookups, 0);
    // The hook does see the lookups of the function that does set it.
    window::win32::make_process_dpi_aware();
    EXPECT_GT(awareness_lookups, 0);
}

}  // namespace
}  // namespace fendrel::app::win32
