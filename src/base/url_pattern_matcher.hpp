#pragma once

// The matcher of one URL pattern component: the regular expression the standard generates from
// a part list (https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list),
// compiled to a small backtracking program instead of handed to a regexp engine.
//
// The program keeps the generated expression's order of preference (lazy segment wildcards,
// greedy full wildcards and modifiers), so the groups it reports are the ones an ECMAScript
// engine would report. A (position, instruction) pair that failed once is never explored again,
// which bounds a match to O(program size x input length) steps whatever the pattern.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/url_pattern_parser.hpp"

namespace fendrel::base::url_pattern_detail {

class ComponentMatcher {
  public:
    // Refuses (unsupported) parts of type "regexp", and case-insensitive matching of non-ASCII
    // text, which would need Unicode case folding.
    static Result<ComponentMatcher> compile(const PartList& part_list,
                                            const PatternOptions& options);

    // The values of the groups when the whole input matches, in part order; nullopt for a group
    // that did not take part in the match. nullopt when the input does not match.
    using Groups = std::vector<std::optional<std::string>>;
    std::optional<Groups> match(std::string_view input) const;

    std::size_t group_count() const { return group_count_; }

  private:
    enum class Op : std::uint8_t {
        literal,          // the text, compared exactly or ASCII case-insensitively
        any_except,       // one code point other than `excluded` (any one when it is 0)
        any_but_newline,  // ".": one code point that is not a line terminator
        split,            // try `first`, then `second`
        jump,             // continue at `first`
        save,             // record the position in capture slot `first`
        match,            // succeed at the end of the input
    };
    struct Instruction {
        Op op = Op::match;
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        char32_t excluded = 0;
        std::string text;
    };

    class Builder;

    static constexpr std::uint32_t kNotAJoinPoint = static_cast<std::uint32_t>(-1);

    std::vector<Instruction> program_;
    // For each instruction, its row in the visited set, or kNotAJoinPoint.
    std::vector<std::uint32_t> join_point_row_;
    std::size_t join_point_count_ = 0;
    std::size_t group_count_ = 0;
    bool ignore_case_ = false;
};

}  // namespace fendrel::base::url_pattern_detail
