#pragma once

// The URL parser's two ways through an input, so that tests and the fuzz target can check that
// they agree. Url::parse is what everything else uses.

#include <optional>
#include <string_view>

#include "base/url.hpp"

namespace fendrel::base::url_parser_detail {

// The basic URL parser's states, for every input.
Result<Url> parse_by_states(std::string_view input, const Url* base = nullptr);

// The shortcut for the most common shape of absolute address; nullopt for any other shape.
std::optional<Url> parse_common_shape(std::string_view input);

}  // namespace fendrel::base::url_parser_detail
