#pragma once

// Splitting a constructor string such as "https://*.example.com/:path*" into the pattern text of
// each component (https://urlpattern.spec.whatwg.org/#constructor-string-parsing).

#include <string_view>

#include "base/error.hpp"
#include "base/url_pattern.hpp"

namespace fendrel::base::url_pattern_detail {

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
// The input must be valid UTF-8. The result carries no base URL.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace fendrel::base::url_pattern_detail
