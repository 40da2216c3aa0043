/*
 * Reads typed arguments out of a command's JSON body and reports the first problem as an error
 * that can be shown to the page. A command first calls object() to get at the body, then one
 * reader per argument; invalid() wraps whatever error came back. No reader changes the body.
 */
#include "bridge/modules/args.hpp"

namespace fendrel::bridge::args {

namespace {

base::Error wrong(std::string_view name, std::string_view expected) {
    return base::Error("`" + std::string(name) + "` must be " + std::string(expected));
}

// Absent and null count as the same thing, so `{"a":null}` gives "missing `a`". The pointer leads
// into `object` and is good only as long as that lives unchanged.
base::Result<const nlohmann::json*> member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return std::unexpected(base::Error("missing `" + std::string(name) + "`"));
    }
    return &*found;
}

}  // namespace

// The result points into `body` rather than copying it, so the request must outlive its use.
base::Result<const nlohmann::json*> object(const InvokeBody& body) {
    const auto* json = std::get_if<nlohmann::json>(&body);
    if (!json || !json->is_object()) {
        return std::unexpected(base::Error("the arguments must be a JSON object"));
    }
    return json;
}

base::Result<std::string> text(const nlohmann::json& object, std::string_view name) {
    auto value = member(object, name);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_string()) {
        return std::unexpected(wrong(name, "a string"));
    }
    return (*value)->get<std::string>();
}

// Absent or null is a success with no value, but a wrong type is still an error: `{"a":5}` fails
// instead of being taken as left out.
base::Result<std::optional<std::string>> optional_text(const nlohmann::json& object,
                                                       std::string_view name) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return std::unexpected(wrong(name, "a string"));
    }
    return std::optional<std::string>(found->get<std::string>());
}

// One wrong item fails the whole list, so `["a", 1]` yields an error and no partial result; `[]`
// yields an empty list.
base::Result<std::vector<std::string>> text_list(const nlohmann::json& object,
                                                 std::string_view name) {
    auto value = member(object, name);
    if (!value) {
        return std::unexpected(value.error());
    }
    if (!(*value)->is_array()) {
        return std::unexpected(wrong(name, "an array of strings"));
    }
    std::vector<std::string> texts;
    texts.reserve((*value)->size());
    for (const auto& item : **value) {
        if (!item.is_string()) {
            return std::unexpected(wrong(name, "an array of strings"));
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

base::Result<std::uint32_t> u32(const nlohmann::json& object, std::string_view name) {
    auto value = member(object, name);
    if (!value) {
        return std::unexpected(value.error());
    }
    // The parser stores whole numbers without a sign as unsigned, so `-1` and `1.0` are refused by
    // the first test. The value is compared as 64 bits because narrowing first would turn
    // 4294967296 into 0 and let it through.
    if (!(*value)->is_number_unsigned() || (*value)->get<std::uint64_t>() > 0xFFFFFFFFu) {
        return std::unexpected(wrong(name, "an unsigned 32-bit integer"));
    }
    return static_cast<std::uint32_t>((*value)->get<std::uint64_t>());
}

base::Result<double> number(const nlohmann::json& object, std::string_view name) {
    auto value = member(object, name);
    if (!value) {
        return std::unexpected(value.error());
    }
    // Whole numbers are accepted too: `5` is read as 5.0. Beyond 2^53 they may be rounded.
    if (!(*value)->is_number()) {
        return std::unexpected(wrong(name, "a number"));
    }
    return (*value)->get<double>();
}

std::string invalid(std::string_view command, const base::Error& why) {
    return "invalid args for command `" + std::string(command) + "`: " + why.message();
}

}  // namespace fendrel::bridge::args
