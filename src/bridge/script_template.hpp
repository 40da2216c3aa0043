#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Filling the placeholders of the page script templates.
namespace fendrel::bridge {

// A script expression that evaluates to the value: JSON.parse('<json text>'), with backslash
// and apostrophe escaped inside the literal.
std::string script_value(const nlohmann::json& value);

// One placeholder and what replaces it: script_value(...) for a value placeholder, the text
// itself for a raw one.
struct Placeholder {
    std::string_view name;
    std::string replacement;
};

// Replaces every occurrence of each placeholder, one placeholder after the other in the order
// given (so a replacement may itself hold a later placeholder).
std::string fill_template(std::string_view text, std::initializer_list<Placeholder> placeholders);

// The request transport script, rendered once per run with the invoke key and the OS name.
std::string render_request_transport(std::string_view invoke_key, std::string_view os_name);

}  // namespace fendrel::bridge
