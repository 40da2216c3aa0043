#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"

// Threads with a stack size of their own, and thread names for reports.
namespace fendrel::app::gtk {

inline constexpr std::size_t kMebibyte = 1024 * 1024;

// Names the calling thread (the system's name is cut to its 15-byte limit) and keeps the whole
// name for fatal and stack-overflow reports.
void name_current_thread(std::string_view name);

// The calling thread's name, "<unnamed>" when it has none.
std::string current_thread_name();

// Makes a stack overflow on any thread end the process with a line naming the thread. Call once,
// early, on the main thread; threads started here set up their own signal stacks.
void report_stack_overflows();

// A POSIX thread with its own stack size, joined or detached by its owner.
class NativeThread {
  public:
    // Starts `work` on a new thread named `name`. The error carries the system's text and code.
    static base::Result<NativeThread> start(std::size_t stack_size, std::string name,
                                            std::function<void()> work);

    NativeThread() = default;
    NativeThread(NativeThread&& other) noexcept;
    NativeThread& operator=(NativeThread&& other) noexcept;
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;
    // A thread not joined goes on by itself.
    ~NativeThread();

    bool joinable() const { return joinable_; }
    void join();

  private:
    explicit NativeThread(pthread_t thread) : thread_(thread), joinable_(true) {}

    pthread_t thread_{};
    bool joinable_ = false;
};

}  // namespace fendrel::app::gtk
