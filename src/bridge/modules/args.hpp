#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "bridge/invoke.hpp"

// Reading a command's arguments from its JSON body. Error messages name the argument.
namespace fendrel::bridge::args {

// The body as a JSON object; bytes or any other value is an error.
base::Result<const nlohmann::json*> object(const InvokeBody& body);

base::Result<std::string> text(const nlohmann::json& object, std::string_view name);
base::Result<std::optional<std::string>> optional_text(const nlohmann::json& object,
                                                       std::string_view name);
base::Result<std::vector<std::string>> text_list(const nlohmann::json& object,
                                                 std::string_view name);
base::Result<std::uint32_t> u32(const nlohmann::json& object, std::string_view name);
base::Result<double> number(const nlohmann::json& object, std::string_view name);

// "invalid args for command `<command>`: <why>", the error text of a malformed call.
std::string invalid(std::string_view command, const base::Error& why);

}  // namespace fendrel::bridge::args
