#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <tuple>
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

// COM interfaces have no virtual destructor: the objects below are only ever destroyed as
// themselves, by their last Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// IUnknown for one of the project's COM objects, `Self`, which derives from this class. `Base`
// implements `Interfaces` (directly, or as one chain of interfaces each extending the one before);
// QueryInterface answers those and IUnknown, as the first of them.
template <class Self, class Base, class... Interfaces>
class ComObjectOn : public Base {
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // Every interface begins with its IUnknown: the pointer handed out is the interface's.
        IUnknown* found = nullptr;
        if (iid == __uuidof(IUnknown)) {
            found = static_cast<First*>(this);
        } else {
            ((iid == __uuidof(Interfaces) && (found = static_cast<Interfaces*>(this)) != nullptr) ||
             ...);
        }
        *object = found;
        if (found == nullptr) {
            return E_NOINTERFACE;
        }
        found->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return count_.add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        return release_com_object(static_cast<Self*>(this), count_);
    }

  protected:
    ComObjectOn() = default;
    ~ComObjectOn() = default;

  private:
    ReferenceCount count_;
};

// The interfaces an object implements itself, as one base class.
template <class... Interfaces>
class InterfaceList : public Interfaces... {
  protected:
    ~InterfaceList() = default;
};

// IUnknown for an object that implements `Interfaces` itself:
//     class DropTarget final : public ComObject<DropTarget, IDropTarget> { ... };
template <class Self, class... Interfaces>
using ComObject = ComObjectOn<Self, InterfaceList<Interfaces...>, Interfaces...>;

#pragma GCC diagnostic pop

}  // namespace fendrel::platform::win32
