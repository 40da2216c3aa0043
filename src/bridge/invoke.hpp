#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/ascii_scan.hpp"
#include "base/http.hpp"
#include "base/url.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

// The payload of a page request: a JSON value, or raw bytes when the page sent binary data.
using InvokeBody = std::variant<nlohmann::json, base::Bytes>;

// Whether the engine names the page that sent a request. One it does not name counts as remote,
// whatever address the web view shows at the time.
enum class Sender : std::uint8_t { named, unnamed };

// One decoded page request, whichever carrier brought it.
struct InvokeRequest {
    std::string command;         // "plugin:window|title"; a module handler sees only "title"
    std::uint32_t callback = 0;  // the page's success callback id
    std::uint32_t error = 0;     // the page's error callback id
    base::Url url;               // address of the requesting page; empty for an unnamed sender
    Sender sender = Sender::named;
    InvokeBody body = nlohmann::json::object();
    base::HeaderMap headers;
    std::string invoke_key;
};

// Success with a JSON text (already serialised, so large answers are not parsed twice).
struct JsonAnswer {
    std::string text;
};

// Success with raw bytes.
struct BytesAnswer {
    base::Bytes bytes;
};

// An error whose value reaches the page's error callback.
struct ErrorAnswer {
    nlohmann::json value;
};

using InvokeAnswer = std::variant<JsonAnswer, BytesAnswer, ErrorAnswer>;

// OPTIMIZATION: the text of a string of printable ASCII with nothing to escape, as refusals and
// most error texts are, which JSON writes in quotes as it is, without the general serialiser.
// Null for any other value.
inline const std::string* plain_json_string(const nlohmann::json& value) {
    const auto* text = value.get_ptr<const std::string*>();
    return text && base::is_printable_ascii_without(*text, '"', '\\') ? text : nullptr;
}

// Compact JSON text; ill-formed UTF-8 in a string becomes U+FFFD instead of throwing.
inline std::string dump_json(const nlohmann::json& value) {
    if (const std::string* text = plain_json_string(value)) {
        return concatenated({"\"", *text, "\""});
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The answers the dispatcher and modules build most.
inline InvokeAnswer json_answer(const nlohmann::json& value) {
    return JsonAnswer{dump_json(value)};
}
inline InvokeAnswer error_answer(std::string text) {
    return ErrorAnswer{nlohmann::json(std::move(text))};
}

// A one-shot callable through which a request is answered. Calling it consumes it, so a request
// cannot be answered twice; dropping it unanswered sends nothing. It may be called on any thread.
class Responder {
  public:
    using Function = std::move_only_function<void(InvokeAnswer)>;

    Responder() = default;
    explicit Responder(Function deliver) : deliver_(std::move(deliver)) {}

    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void operator()(InvokeAnswer answer) && {
        Function deliver = std::exchange(deliver_, nullptr);
        if (deliver) {
            deliver(std::move(answer));
        }
    }

    // Answers with an error whose value is the text as a JSON string.
    void reject(std::string text) && { std::move (*this)(error_answer(std::move(text))); }

    // False once called (or when built empty).
    explicit operator bool() const { return static_cast<bool>(deliver_); }

  private:
    Function deliver_;
};

}  // namespace fendrel::bridge
