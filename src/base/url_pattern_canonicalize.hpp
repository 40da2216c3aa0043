#pragma once

// The canonicalisation callbacks of URL patterns
// (https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks): each runs a piece of the URL
// parser on a component, so that pattern text and matched URLs are compared in the same form.
//
// The URL parser here has no state override, so each callback reproduces that state's handling
// around the parser's building blocks (or a full parse of a dummy URL). A domain the URL parser
// cannot convert (IDNA) fails as an unsupported construct, any other failure as invalid.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace fendrel::base::url_pattern_detail {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol = std::nullopt);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace fendrel::base::url_pattern_detail
