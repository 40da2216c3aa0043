#pragma once

#include <unknwn.h>
#include <windows.h>
#include <wrl/client.h>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/win32/com_object.hpp"

namespace fendrel::window::webview2 {

// One COM object for every WebView2 completion and event handler: it implements the handler
// interface's single Invoke by calling a C++ callable with the same arguments.
template <class Interface, class InvokeMember = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class... Args>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public platform::win32::ComObject<Callback<Interface>, Interface> {
  public:
    using Function = std::move_only_function<HRESULT(Args...)>;

    // A callable returning void reports S_OK.
    template <class Callable>
        requires std::invocable<std::decay_t<Callable>&, Args...>
    explicit Callback(Callable&& callable) : function_(adapt(std::forward<Callable>(callable))) {}

    // Nothing may unwind into the caller's frames: a throwing callable reports E_FAIL.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return function_(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

  private:
    template <class Callable>
    static Function adapt(Callable&& callable) {
        using Result = std::invoke_result_t<std::decay_t<Callable>&, Args...>;
        if constexpr (std::is_void_v<Result>) {
            return Function([inner = std::forward<Callable>(callable)](Args... args) mutable {
                std::invoke(inner, args...);
                return S_OK;
            });
        } else {
            static_assert(std::is_same_v<Result, HRESULT>, "a handler returns HRESULT or void");
            return Function(std::forward<Callable>(callable));
        }
    }

    Function function_;
};

// Makes a handler object from a callable taking the handler's Invoke arguments:
//     make_callback<ICoreWebView2FocusChangedEventHandler>([](auto*, IUnknown*) { ... });
template <class Interface, class Callable>
Microsoft::WRL::ComPtr<Interface> make_callback(Callable&& callable) {
    return platform::win32::make_com_object<Callback<Interface>>(std::forward<Callable>(callable));
}

}  // namespace fendrel::window::webview2
