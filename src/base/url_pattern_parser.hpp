#pragma once

// Parsing a pattern string into a part list, and writing a part list back as a normalised
// pattern string (https://urlpattern.spec.whatwg.org/#parsing-patterns).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace fendrel::base::url_pattern_detail {

// https://urlpattern.spec.whatwg.org/#part
enum class PartType : std::uint8_t { fixed_text, regexp, segment_wildcard, full_wildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier : std::uint8_t { none, optional, zero_or_more, one_or_more };

struct Part {
    PartType type = PartType::fixed_text;
    std::string value;  // fixed text, or a regexp's source
    PartModifier modifier = PartModifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

using PartList = std::vector<Part>;

// https://urlpattern.spec.whatwg.org/#options
// The code points are ASCII here ("", "/" or "."), so they are held as text.
struct PatternOptions {
    std::string delimiter_code_point;
    std::string prefix_code_point;
    bool ignore_case = false;
};

inline PatternOptions default_options() {
    return {};
}
inline PatternOptions hostname_options() {
    return {".", "", false};
}
inline PatternOptions pathname_options() {
    return {"/", "/", false};
}

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

inline constexpr std::string_view kFullWildcardRegexpValue = ".*";

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_segment_wildcard_regexp(const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Result<PartList> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                      const EncodingCallback& encoding_callback);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
// Fails (unsupported) only where a code point of unknown class would need classifying.
Result<std::string> generate_pattern_string(const PartList& part_list,
                                            const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input);

}  // namespace fendrel::base::url_pattern_detail
