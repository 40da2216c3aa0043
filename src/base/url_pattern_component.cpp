#include "base/url_pattern_component.hpp"

namespace fendrel::base::url_pattern_detail {

Result<Component> compile_component(std::string_view input,
                                    const EncodingCallback& encoding_callback,
                                    const PatternOptions& options) {
    // 1. Let part list be the result of running parse a pattern string.
    auto part_list = parse_pattern_string(input, options, encoding_callback);
    if (!part_list) {
        return std::unexpected(part_list.error());
    }
    // 2-4. Let regular expression be the expression generated from the part list (here: its
    // matcher), and name list the names of its groups.
    auto matcher = ComponentMatcher::compile(*part_list, options);
    if (!matcher) {
        return std::unexpected(matcher.error());
    }
    std::vector<std::string> name_list;
    for (const Part& part : *part_list) {
        if (part.type != PartType::fixed_text) {
            name_list.push_back(part.name);
        }
    }
    // 5. Let pattern string be the result of running generate a pattern string.
    auto pattern_string = generate_pattern_string(*part_list, options);
    if (!pattern_string) {
        return std::unexpected(pattern_string.error());
    }
    // 6-7. NOTE: has regexp groups is always false: regexp parts are refused above.
    return Component{std::move(*pattern_string), std::move(*matcher), std::move(name_list)};
}

bool protocol_component_matches_special_scheme(const Component& protocol_component) {
    // 1-2. Any of the special schemes matching the component's expression.
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol_component.matcher.match(scheme)) {
            return true;
        }
    }
    return false;
}

}  // namespace fendrel::base::url_pattern_detail
