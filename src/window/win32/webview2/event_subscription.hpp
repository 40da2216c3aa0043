#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

namespace fendrel::window::webview2 {

// One handler registered on a WebView2 event. It keeps its token and the object it was
// registered on, and removes itself when released.
class EventSubscription {
  public:
    EventSubscription() = default;
    template <class Source>
    EventSubscription(Microsoft::WRL::ComPtr<Source> source,
                      HRESULT (STDMETHODCALLTYPE Source::*remove)(EventRegistrationToken),
                      EventRegistrationToken token)
        : remove_([source = std::move(source), remove, token] {
              (source.Get()->*remove)(token);  // a source already closed has nothing to remove
          }) {}
    EventSubscription(EventSubscription&&) noexcept = default;
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    ~EventSubscription() { reset(); }

    void reset() {
        if (auto remove = std::exchange(remove_, {})) {
            remove();
        }
    }

  private:
    std::move_only_function<void()> remove_;
};

// Registers `callable` as the `Handler` of one event of `source`, through the event's add and
// remove functions: subscribe(webview, &ICoreWebView2::add_X, &ICoreWebView2::remove_X, ...).
template <class Source, class Owner, class Handler, class Callable>
base::Result<EventSubscription> subscribe(
    const Microsoft::WRL::ComPtr<Source>& source,
    HRESULT (STDMETHODCALLTYPE Owner::*add)(Handler*, EventRegistrationToken*),
    HRESULT (STDMETHODCALLTYPE Owner::*remove)(EventRegistrationToken), Callable&& callable,
    const char* what) {
    Microsoft::WRL::ComPtr<Owner> owner = source;
    EventRegistrationToken token{};
    const auto handler = make_callback<Handler>(std::forward<Callable>(callable));
    if (const HRESULT result = (owner.Get()->*add)(handler.Get(), &token); FAILED(result)) {
        return std::unexpected(platform::win32::com_error(what, result));
    }
    return EventSubscription(std::move(owner), remove, token);
}

// Registers handlers one after another into `kept`, and none after the first that fails:
//     return Subscriber(subscriptions_)
//         .on(webview, &ICoreWebView2::add_X, &ICoreWebView2::remove_X, handler, "...")
//         .on(...)
//         .result();
class Subscriber {
  public:
    explicit Subscriber(std::vector<EventSubscription>& kept) : kept_(kept) {}

    template <class Source, class Owner, class Handler, class Callable>
    Subscriber& on(const Microsoft::WRL::ComPtr<Source>& source,
                   HRESULT (STDMETHODCALLTYPE Owner::*add)(Handler*, EventRegistrationToken*),
                   HRESULT (STDMETHODCALLTYPE Owner::*remove)(EventRegistrationToken),
                   Callable&& callable, const char* what) {
        if (!result_) {
            return *this;
        }
        auto subscription = subscribe(source, add, remove, std::forward<Callable>(callable), what);
        if (subscription) {
            kept_.push_back(std::move(*subscription));
        } else {
            result_ = std::unexpected(std::move(subscription.error()));
        }
        return *this;
    }

    // The first failure, if any.
    base::Result<void> result() { return std::move(result_); }

  private:
    std::vector<EventSubscription>& kept_;
    base::Result<void> result_;
};

}  // namespace fendrel::window::webview2
