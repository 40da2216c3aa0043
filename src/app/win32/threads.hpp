#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "platform/win32/unique_handle.hpp"

// Threads with a stack reservation of their own, and thread names.
namespace fendrel::app::win32 {

inline constexpr std::size_t kMebibyte = 1024 * 1024;

// Names the calling thread (a thread description, where the system has them) and keeps the name
// for fatal and stack-overflow reports.
void name_current_thread(std::string_view name);

// The calling thread's name, "<unnamed>" when it has none.
std::string current_thread_name();

// Makes stack overflows on any thread end with a line naming the thread. Call once, early.
void report_stack_overflows();

// Leaves room on the calling thread's stack for the overflow report.
void reserve_overflow_report_stack();

// A system thread with a stack reservation (not a commitment) of the given size.
class NativeThread {
  public:
    // Starts `work` on a new thread named `name` (unnamed when empty). The error carries the
    // system's error text and code.
    static base::Result<NativeThread> start(std::size_t stack_reservation, std::string name,
                                            std::function<void()> work);

    NativeThread() = default;
    NativeThread(NativeThread&&) = default;
    NativeThread& operator=(NativeThread&&) = default;
    // A thread not joined goes on by itself; only the handle is closed.
    ~NativeThread() = default;

    bool joinable() const { return static_cast<bool>(handle_); }
    DWORD id() const { return id_; }
    void join();

  private:
    NativeThread(platform::win32::UniqueKernelHandle handle, DWORD id)
        : handle_(std::move(handle)), id_(id) {}

    platform::win32::UniqueKernelHandle handle_;
    DWORD id_ = 0;
};

}  // namespace fendrel::app::win32
