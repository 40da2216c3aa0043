#pragma once

// The two ways compiling a URL pattern can fail: the pattern is invalid (the standard's
// TypeError), or it uses something this implementation deliberately does not match (regular
// expression groups, for one). Refusing the latter keeps a pattern from ever matching wrongly.

#include <source_location>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace fendrel::base {

// Every refusal of an unsupported construct starts with this text.
inline constexpr std::string_view kUrlPatternUnsupported = "unsupported URL pattern construct: ";

inline bool is_url_pattern_unsupported(const Error& error) {
    return error.message().starts_with(kUrlPatternUnsupported);
}

namespace url_pattern_detail {

inline Error invalid_pattern(std::string_view what,
                             std::source_location where = std::source_location::current()) {
    return Error("invalid URL pattern: " + std::string(what), where);
}

inline Error unsupported_construct(std::string_view what,
                                   std::source_location where = std::source_location::current()) {
    return Error(std::string(kUrlPatternUnsupported) + std::string(what), where);
}

}  // namespace url_pattern_detail
}  // namespace fendrel::base
