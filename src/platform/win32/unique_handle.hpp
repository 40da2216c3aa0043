#pragma once

#include <windows.h>

#include <memory>
#include <utility>

// One owner for every system handle: the handle type, the call that releases it and the value
// that means "none", declared in one line per kind.
namespace fendrel::platform::win32 {

template <class Handle, auto Release, Handle None = Handle{}>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != None; }

    // Gives the handle up without releasing it.
    Handle release() { return std::exchange(handle_, None); }

    void reset(Handle handle = None) {
        const Handle old = std::exchange(handle_, handle);
        if (old != None) {
            Release(old);
        }
    }

  private:
    Handle handle_ = None;
};

using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;
using UniqueWindow = UniqueHandle<HWND, &DestroyWindow>;
using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueBitmap = UniqueHandle<HBITMAP, &DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, &DeleteObject>;
using UniqueRegistryKey = UniqueHandle<HKEY, &RegCloseKey>;
using UniqueLibrary = UniqueHandle<HMODULE, &FreeLibrary>;

// Memory the system allocated with LocalAlloc for the caller to free.
struct LocalFreeDeleter {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};
template <class T>
using UniqueLocalMemory = std::unique_ptr<T, LocalFreeDeleter>;

// A device context taken with GetDC, handed back to its window.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

}  // namespace fendrel::platform::win32
