#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Callbacks into an object that the world may still call after the object is gone or closed:
// engine events, answers that arrive later, work posted to the main thread or left for an idle
// moment. Such an object derives from CallbackOwner<Self> and hands out `guarded(...)` callables
// instead of capturing `this` or a weak pointer of its own: each calls into the object only while
// it lives and has not closed its callbacks, and holds it alive for the call, so that a callback
// that ends its owner (a page closing its window) finishes on a live object.
//
// Callbacks run on the owner's thread (the main thread); one posted from another thread is
// guarded where it runs.
namespace fendrel::base {

template <class Self>
class CallbackOwner : public std::enable_shared_from_this<Self> {
  public:
    // A callable that gives `call(self, arguments...)` while the owner is open, and does nothing
    // once it is gone or closed.
    template <class Call>
    auto guarded(Call call) {
        return [owner = this->weak_from_this(), call = std::move(call)](auto&&... arguments) {
            if (const std::shared_ptr<Self> self = owner.lock();
                self != nullptr && self->callbacks_open()) {
                std::invoke(call, *self, std::forward<decltype(arguments)>(arguments)...);
            }
        };
    }

    // The same for a callback that must answer its caller: `otherwise` once the owner is gone or
    // closed (a handler's result, say S_OK for an event no one listens to any more).
    template <class Result, class Call>
    auto guarded_or(Result otherwise, Call call) {
        return [owner = this->weak_from_this(), otherwise = std::move(otherwise),
                call = std::move(call)](auto&&... arguments) -> Result {
            if (const std::shared_ptr<Self> self = owner.lock();
                self != nullptr && self->callbacks_open()) {
                return std::invoke(call, *self, std::forward<decltype(arguments)>(arguments)...);
            }
            return otherwise;
        };
    }

    // Whether callbacks still reach the object.
    bool callbacks_open() const { return open_; }

  protected:
    CallbackOwner() = default;
    ~CallbackOwner() = default;
    CallbackOwner(const CallbackOwner&) = delete;
    CallbackOwner& operator=(const CallbackOwner&) = delete;

    // From now on every guarded callback does nothing (the object closed what it stood for, and
    // late answers must call nothing).
    void close_callbacks() { open_ = false; }

  private:
    bool open_ = true;
};

}  // namespace fendrel::base
