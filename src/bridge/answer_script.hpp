#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

// Scripts through which the shell hands answers to a page's callbacks.
namespace fendrel::bridge {

// Large object and array texts are parsed by JSON.parse, which engines do far faster than they
// compile the same text as a script literal.
inline constexpr std::size_t kParseWrapThreshold = 10240;
// The longest string a script engine accepts (2^30 - 2 characters).
inline constexpr std::size_t kLiteralLimit = 1073741822;

// The script form of an answer's JSON text: the text itself, or JSON.parse('…') of it.
std::string answer_value(std::string_view json);

// "window.__SOREL_INTERNALS__.runCallback(<id>, <value>)".
std::string run_callback_script(std::uint32_t id, std::string_view value);
// The same, with answer_value applied to the JSON text.
std::string answer_script(std::uint32_t id, std::string_view json);
// The same for a JSON value, as an error's value is.
std::string value_answer_script(std::uint32_t id, const nlohmann::json& value);

// "[1,2,3]".
std::string bytes_as_json_array(std::span<const std::uint8_t> bytes);

}  // namespace fendrel::bridge
