#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/error.hpp"

// JSON texts from pages, read strictly.
namespace fendrel::bridge {

// The document of a JSON text, or the parser's error text. The parser takes a NUL byte for the
// end of its input, so it would read "{}\0anything" as "{}"; no JSON text holds a NUL byte, and
// one that does is refused, naming where.
base::Result<nlohmann::json> read_json(std::string_view text);

}  // namespace fendrel::bridge
