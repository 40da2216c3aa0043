#pragma once

// One compiled component of a URL pattern (https://urlpattern.spec.whatwg.org/#component):
// its normalised pattern string, its matcher and the names of its groups.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/url_pattern_matcher.hpp"
#include "base/url_pattern_parser.hpp"

namespace fendrel::base::url_pattern_detail {

struct Component {
    std::string pattern_string;
    ComponentMatcher matcher;
    std::vector<std::string> group_name_list;
};

// https://urlpattern.spec.whatwg.org/#compile-a-component
Result<Component> compile_component(std::string_view input,
                                    const EncodingCallback& encoding_callback,
                                    const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_special_scheme(const Component& protocol_component);

}  // namespace fendrel::base::url_pattern_detail
