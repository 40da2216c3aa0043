#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <utility>

namespace fendrel::platform::win32 {

// The reference count of one of the project's own COM objects. Objects start with one reference,
// owned by the ComPtr that make_com_object returns.
class ReferenceCount {
  public:
    ULONG add() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Returns the count left; the caller destroys itself when it reaches zero.
    ULONG remove() noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  private:
    std::atomic<ULONG> count_{1};
};

// The one place where a COM object of this project is destroyed: by the last Release, through
// the same owner type that created it.
template <class Object>
ULONG release_com_object(Object* object, ReferenceCount& count) noexcept {
    const ULONG left = count.remove();
    if (left == 0) {
        std::unique_ptr<Object> owner(object);
    }
    return left;
}

// Creates a COM object and hands its first reference to a ComPtr.
template <class Object, class... Args>
Microsoft::WRL::ComPtr<Object> make_com_object(Args&&... args) {
    Microsoft::WRL::ComPtr<Object> pointer;
    // Not Attach: MinGW-w64's ComPtr::Attach adds a reference of its own.
    *pointer.GetAddressOf() = std::make_unique<Object>(std::forward<Args>(args)...).release();
    return pointer;
}

}  // namespace fendrel::platform::win32
