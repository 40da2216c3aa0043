#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"

// What the process asks of its operating system: threads with a stack size and a name of their
// own, the report of a stack overflow, and the end of the process. One implementation per
// platform; start-up and the event loops use nothing else.
namespace fendrel::platform {

inline constexpr std::size_t kMebibyte = 1024 * 1024;

// Names the calling thread for the system's tools (cut to the system's limit; on Linux the main
// thread keeps the process's own name, which ps and system monitors show) and keeps the whole
// name for fatal and stack-overflow reports.
void name_current_thread(std::string_view name);

// The calling thread's name, "<unnamed>" when it has none.
std::string current_thread_name();

// Makes a stack overflow on any thread end the process with one line naming the thread. Call
// once, early, on the main thread; threads started here prepare their own part.
void report_stack_overflows();

// Writes the text to standard error at once: the process may end right after.
void write_to_error_stream(std::string_view text);

// Flushes the standard streams and ends the process at once: no destructor runs, no thread is
// joined and nothing is torn down.
[[noreturn]] void exit_process(int code);

// A system thread with a stack of the given size (a reservation where the system tells the two
// apart), joined or left to go on by its owner.
class Thread {
  public:
    // Starts `work` on a new thread named `name` (unnamed when empty). The error carries the
    // system's error text and code.
    static base::Result<Thread> start(std::size_t stack_size, std::string name,
                                      std::function<void()> work);

    Thread() = default;
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) noexcept = default;
    // A thread not joined goes on by itself.
    ~Thread() = default;

    bool joinable() const { return static_cast<bool>(handle_); }
    void join();

  private:
    // The system's thread, defined by each platform; releasing it leaves the thread running.
    struct Handle;
    struct ReleaseHandle {
        void operator()(Handle* handle) const;
    };
    using HandleOwner = std::unique_ptr<Handle, ReleaseHandle>;
    explicit Thread(HandleOwner handle) : handle_(std::move(handle)) {}

    HandleOwner handle_;
};

}  // namespace fendrel::platform
