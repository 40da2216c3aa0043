#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bridge/invoke.hpp"

// Responders that keep what they are called with, for tests.
namespace fendrel::bridge::testing {

struct AnswerBox {
    std::optional<InvokeAnswer> answer;
    int calls = 0;

    bool answered() const { return calls > 0; }
    // The error text of a refusal, or "" when the answer is something else.
    std::string error_text() const {
        if (!answer) {
            return {};
        }
        const auto* error = std::get_if<ErrorAnswer>(&*answer);
        return error && error->value.is_string() ? error->value.get<std::string>() : std::string();
    }
    std::string json_text() const {
        if (!answer) {
            return {};
        }
        const auto* json = std::get_if<JsonAnswer>(&*answer);
        return json ? json->text : std::string();
    }
};

inline std::pair<Responder, std::shared_ptr<AnswerBox>> capture() {
    auto box = std::make_shared<AnswerBox>();
    Responder responder([box](InvokeAnswer answer) {
        ++box->calls;
        box->answer = std::move(answer);
    });
    return {std::move(responder), box};
}

}  // namespace fendrel::bridge::testing
