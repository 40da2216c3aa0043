#pragma once

// Completing and canonicalising a URLPatternInit
// (https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit): components inherited from the
// base URL, a relative pathname resolved against it, and each component canonicalised when the
// init describes a URL to match (or escaped, when it describes a pattern).

#include <cstdint>

#include "base/error.hpp"
#include "base/url_pattern.hpp"

namespace fendrel::base::url_pattern_detail {

enum class InitType : std::uint8_t { pattern, url };

// The result has no base URL. `initial` supplies the starting value of each component (the
// standard's eight optional arguments).
Result<UrlPatternInit> process_url_pattern_init(const UrlPatternInit& init, InitType type,
                                                const UrlPatternInit& initial = {});

}  // namespace fendrel::base::url_pattern_detail
