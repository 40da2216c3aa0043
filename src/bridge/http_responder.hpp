#pragma once

#include <functional>
#include <utility>

#include "base/http.hpp"

namespace fendrel::bridge {

// A one-shot callable that carries an HTTP response back to the embedded browser. Calling it
// consumes it; dropping it unanswered sends nothing. It may be called on any thread.
class HttpResponder {
  public:
    using Function = std::move_only_function<void(base::HttpResponse)>;

    HttpResponder() = default;
    explicit HttpResponder(Function deliver) : deliver_(std::move(deliver)) {}

    HttpResponder(HttpResponder&&) noexcept = default;
    HttpResponder& operator=(HttpResponder&&) noexcept = default;
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    void operator()(base::HttpResponse response) && {
        Function deliver = std::exchange(deliver_, nullptr);
        if (deliver) {
            deliver(std::move(response));
        }
    }

    explicit operator bool() const { return static_cast<bool>(deliver_); }

  private:
    Function deliver_;
};

}  // namespace fendrel::bridge
