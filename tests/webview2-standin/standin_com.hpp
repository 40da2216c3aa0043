#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <map>

#include "platform/win32/com_object.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

namespace fendrel::standin {

using Microsoft::WRL::ComPtr;
using platform::win32::make_com_object;
// IUnknown for a stand-in object: its class derives from the generated defaults of one chain of
// interfaces, and answers each of them.
using platform::win32::ComObjectOn;

// add_ and remove_ of one event: logged, kept in `list` (a HandlerList).
#define FENDREL_STANDIN_EVENT(Class, Interface, Event, Handler, list)             \
    HRESULT Class::add_##Event(Handler* handler, EventRegistrationToken* token) { \
        log_call(#Interface "::add_" #Event);                                     \
        return list.add(handler, token);                                          \
    }                                                                             \
    HRESULT Class::remove_##Event(EventRegistrationToken token) {                 \
        log_call(#Interface "::remove_" #Event);                                  \
        return list.remove(token);                                                \
    }

// Copies a value to an out-parameter.
template <class Value>
HRESULT read(const Value& value, Value* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

// Hands out a reference to an object through an out-parameter.
template <class Interface, class Object>
HRESULT hand_out(const ComPtr<Object>& object, Interface** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = object.Get();
    if (*out != nullptr) {
        (*out)->AddRef();
    }
    return S_OK;
}

// Runs `task` later on the thread that called this, through its message queue, as the runtime
// delivers its results.
void post_task(std::function<void()> task);

// Handlers registered for one event, by token.
template <class Handler>
class HandlerList {
  public:
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (handler == nullptr || token == nullptr) {
            return E_POINTER;
        }
        token->value = ++last_token_;
        handlers_[token->value] = handler;
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token) {
        handlers_.erase(token.value);
        return S_OK;
    }
    template <class... Args>
    void raise(Args... args) {
        // A handler may remove itself while it runs.
        const auto copy = handlers_;
        for (const auto& [token, handler] : copy) {
            handler->Invoke(args...);
        }
    }
    std::size_t size() const { return handlers_.size(); }

  private:
    INT64 last_token_ = 0;
    std::map<INT64, ComPtr<Handler>> handlers_;
};

}  // namespace fendrel::standin
