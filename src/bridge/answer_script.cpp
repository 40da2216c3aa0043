#include "bridge/answer_script.hpp"

#include <charconv>

#include "bridge/invoke.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

namespace {

// Scalars and small containers are written into scripts as they are.
bool written_as_is(std::string_view json) {
    const bool container = json.starts_with('{') || json.starts_with('[');
    return !container || json.size() <= kParseWrapThreshold;
}

// The callback script, its value written between `before` and `after`.
std::string callback_script(std::uint32_t id, std::string_view value, std::string_view before = {},
                            std::string_view after = {}) {
    char digits[10];
    const auto [digits_end, error] = std::to_chars(std::begin(digits), std::end(digits), id);
    (void)error;  // ten digits hold every 32-bit number
    return concatenated({"window.__SOREL_INTERNALS__.runCallback(",
                         std::string_view(digits, digits_end), ", ", before, value, after, ")"});
}

}  // namespace

std::string answer_value(std::string_view json) {
    if (written_as_is(json)) {
        return std::string(json);
    }
    constexpr std::string_view open = "JSON.parse('";
    constexpr std::string_view close = "')";
    const std::size_t wrapped_size = open.size() + escaped_single_quoted_size(json) + close.size();
    if (wrapped_size >= kLiteralLimit) {
        return std::string(json);
    }
    std::string wrapped;
    wrapped.reserve(wrapped_size);
    wrapped += open;
    wrapped += escape_single_quoted(json);
    wrapped += close;
    return wrapped;
}

std::string run_callback_script(std::uint32_t id, std::string_view value) {
    return callback_script(id, value);
}

std::string answer_script(std::uint32_t id, std::string_view json) {
    // OPTIMIZATION: a value written as it is goes into the script without a copy of its own.
    if (written_as_is(json)) {
        return run_callback_script(id, json);
    }
    return run_callback_script(id, answer_value(json));
}

std::string value_answer_script(std::uint32_t id, const nlohmann::json& value) {
    // OPTIMIZATION: a plain string goes into the script in its quotes without a text of its own.
    if (const std::string* text = plain_json_string(value)) {
        return callback_script(id, *text, "\"", "\"");
    }
    return answer_script(id, dump_json(value));
}

std::string bytes_as_json_array(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(2 + bytes.size() * 4);
    out += '[';
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes[i]);
        (void)ec;
        out.append(digits, end);
    }
    out += ']';
    return out;
}

}  // namespace fendrel::bridge
