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
using platform::win32::ReferenceCount;
using platform::win32::release_com_object;

// QueryInterface for an object whose interfaces form one chain ending in Leaf.
template <class Leaf, class... Chain>
HRESULT query_chain(Leaf* self, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == __uuidof(IUnknown) || ((iid == __uuidof(Chain)) || ...)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// IUnknown for a stand-in object implementing one chain.
#define FENDREL_STANDIN_UNKNOWN(Leaf, ...)                                         \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { \
        return query_chain<Leaf, __VA_ARGS__>(this, iid, object);                  \
    }                                                                              \
    ULONG STDMETHODCALLTYPE AddRef() override {                                    \
        return count_.add();                                                       \
    }                                                                              \
    ULONG STDMETHODCALLTYPE Release() override {                                   \
        return platform::win32::release_com_object(this, count_);                  \
    }                                                                              \
                                                                                   \
  private:                                                                         \
    platform::win32::ReferenceCount count_;                                        \
                                                                                   \
  public:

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
