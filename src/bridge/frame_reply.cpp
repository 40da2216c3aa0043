#include "bridge/frame_reply.hpp"

#include <charconv>
#include <variant>

#include "bridge/answer_script.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

namespace {

// `json` is spliced in unescaped, so it must already be valid JSON: id 7, "value" and "[1]" give
// {"callback":7,"value":[1]}.
std::string reply(std::uint32_t id, std::string_view member, std::string_view json) {
    char digits[10];
    const auto [digits_end, failed] = std::to_chars(std::begin(digits), std::end(digits), id);
    (void)failed;  // ten digits hold every 32-bit number
    return concatenated(
        {"{\"callback\":", std::string_view(digits, digits_end), ",\"", member, "\":", json, "}"});
}

}  // namespace

std::string frame_reply(InvokeAnswer answer, std::uint32_t callback, std::uint32_t error) {
    if (const auto* failed = std::get_if<ErrorAnswer>(&answer)) {
        return reply(error, "value", dump_json(failed->value));
    }
    if (const auto* json = std::get_if<JsonAnswer>(&answer)) {
        return reply(callback, "value", json->text);
    }
    return reply(callback, "bytes", bytes_as_json_array(std::get<BytesAnswer>(answer).bytes));
}

std::string console_error_reply(std::string_view text) {
    return concatenated({"{\"consoleError\":", dump_json(nlohmann::json(std::string(text))), "}"});
}

}  // namespace fendrel::bridge
