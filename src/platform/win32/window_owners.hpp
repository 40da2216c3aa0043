#pragma once

#include <ole2.h>
#include <windows.h>
//
#include <commctrl.h>

#include <utility>

#include "base/error.hpp"

// Owners of what a window is lent for a while: a drop target registration and a subclass. Each
// ends its registration when released, unless the window went first and took it along.
namespace fendrel::platform::win32 {

// A drop target registered on a window.
class DropRegistration {
  public:
    static base::Result<DropRegistration> register_target(HWND window, IDropTarget* target);

    DropRegistration() = default;
    DropRegistration(DropRegistration&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)) {}
    DropRegistration& operator=(DropRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
        }
        return *this;
    }
    ~DropRegistration() { reset(); }

    void reset();

  private:
    explicit DropRegistration(HWND window) : window_(window) {}
    HWND window_ = nullptr;
};

// A subclass procedure installed on a window.
class WindowSubclass {
  public:
    static base::Result<WindowSubclass> install(HWND window, SUBCLASSPROC procedure, UINT_PTR id,
                                                DWORD_PTR data);

    WindowSubclass() = default;
    WindowSubclass(WindowSubclass&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)),
          procedure_(other.procedure_),
          id_(other.id_) {}
    WindowSubclass& operator=(WindowSubclass&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
            procedure_ = other.procedure_;
            id_ = other.id_;
        }
        return *this;
    }
    ~WindowSubclass() { reset(); }

    void reset();

  private:
    WindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id)
        : window_(window), procedure_(procedure), id_(id) {}
    HWND window_ = nullptr;
    SUBCLASSPROC procedure_ = nullptr;
    UINT_PTR id_ = 0;
};

}  // namespace fendrel::platform::win32
