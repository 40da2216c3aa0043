#include "base/url_pattern_parser.hpp"

#include <optional>
#include <unordered_set>

#include "base/url_pattern_error.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace fendrel::base::url_pattern_detail {
namespace {

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
  public:
    PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                  const EncodingCallback& encoding_callback)
        : tokens_(std::move(tokens)),
          encoding_callback_(encoding_callback),
          segment_wildcard_regexp_(generate_segment_wildcard_regexp(options)),
          prefix_code_point_(options.prefix_code_point) {}

    // Steps 3-4 of https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
    Result<PartList> run() {
        // 3. While parser's index is less than parser's token list size:
        while (index_ < tokens_.size()) {
            // 1-3. Try a char, then a name, then a regexp or wildcard.
            const Token* char_token = try_consume_token(TokenType::character);
            const Token* name_token = try_consume_token(TokenType::name);
            const Token* regexp_or_wildcard_token =
                try_consume_regexp_or_wildcard_token(name_token);
            // 4. A name or a regexp or wildcard makes a part, with the char as its prefix.
            if (name_token || regexp_or_wildcard_token) {
                // 1-2. Let prefix be the char token's value, if any.
                std::string prefix = char_token ? char_token->value : std::string();
                // 3. A prefix other than the options' prefix code point is fixed text instead.
                if (!prefix.empty() && prefix != prefix_code_point_) {
                    pending_fixed_value_ += prefix;
                    prefix.clear();
                }
                // 4. Maybe add a part from the pending fixed value.
                if (auto r = maybe_add_part_from_pending_fixed_value(); !r) {
                    return fail(r);
                }
                // 5. Let modifier token be the result of trying to consume a modifier token.
                const Token* modifier_token = try_consume_modifier_token();
                // 6. Add a part.
                if (auto r =
                        add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
                    !r) {
                    return fail(r);
                }
                // 7. Continue.
                continue;
            }
            // 5-6. Let fixed token be the char token, or else an escaped char.
            const Token* fixed_token = char_token;
            if (!fixed_token) {
                fixed_token = try_consume_token(TokenType::escaped_character);
            }
            // 7. Fixed text gathers in the pending fixed value.
            if (fixed_token) {
                pending_fixed_value_ += fixed_token->value;
                continue;
            }
            // 8-9. A group "{prefix :name(regexp) suffix}modifier".
            if (try_consume_token(TokenType::open)) {
                // 1. Let prefix be the result of consuming text.
                std::string prefix = consume_text();
                // 2. Let name token be the result of trying to consume a name token.
                name_token = try_consume_token(TokenType::name);
                // 3. Let regexp or wildcard token be the result of trying to consume one.
                regexp_or_wildcard_token = try_consume_regexp_or_wildcard_token(name_token);
                // 4. Let suffix be the result of consuming text.
                std::string suffix = consume_text();
                // 5. Run consume a required token given parser and "close".
                if (auto r = consume_required_token(TokenType::close); !r) {
                    return fail(r);
                }
                // 6. Let modifier token be the result of trying to consume a modifier token.
                const Token* modifier_token = try_consume_modifier_token();
                // 7. Add a part.
                if (auto r = add_part(prefix, name_token, regexp_or_wildcard_token, suffix,
                                      modifier_token);
                    !r) {
                    return fail(r);
                }
                // 8. Continue.
                continue;
            }
            // 10. Maybe add a part from the pending fixed value.
            if (auto r = maybe_add_part_from_pending_fixed_value(); !r) {
                return fail(r);
            }
            // 11. Run consume a required token given parser and "end".
            if (auto r = consume_required_token(TokenType::end); !r) {
                return fail(r);
            }
        }
        // 4. Return parser's part list.
        return std::move(part_list_);
    }

  private:
    static Result<PartList> fail(const Result<void>& r) { return std::unexpected(r.error()); }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
    const Token* try_consume_token(TokenType type) {
        // 1-3. A token of another type stays where it is.
        const Token& next_token = tokens_[index_];
        if (next_token.type != type) {
            return nullptr;
        }
        // 4. Increase parser's index by 1.
        ++index_;
        return &next_token;
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
    const Token* try_consume_modifier_token() {
        if (const Token* token = try_consume_token(TokenType::other_modifier)) {
            return token;
        }
        return try_consume_token(TokenType::asterisk);
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
    const Token* try_consume_regexp_or_wildcard_token(const Token* name_token) {
        // 1. Let token be the result of trying to consume a regexp token.
        const Token* token = try_consume_token(TokenType::regexp);
        // 2. Without a name, "*" is a wildcard (after a name it is a modifier).
        if (!name_token && !token) {
            token = try_consume_token(TokenType::asterisk);
        }
        return token;
    }

    // https://urlpattern.spec.whatwg.org/#consume-a-required-token
    Result<void> consume_required_token(TokenType type) {
        if (try_consume_token(type)) {
            return {};
        }
        const Token& found = tokens_[index_];
        const std::string what =
            found.type == TokenType::end
                ? std::string("unexpected end of pattern")
                : "unexpected \"" + found.value + "\" at offset " + std::to_string(found.index);
        return std::unexpected(invalid_pattern(what));
    }

    // https://urlpattern.spec.whatwg.org/#consume-text
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_consume_token(TokenType::character);
            if (!token) {
                token = try_consume_token(TokenType::escaped_character);
            }
            if (!token) {
                break;
            }
            result += token->value;
        }
        return result;
    }

    // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
    Result<void> maybe_add_part_from_pending_fixed_value() {
        // 1. Nothing pending, nothing to add.
        if (pending_fixed_value_.empty()) {
            return {};
        }
        // 2. Let encoded value be the result of running the encoding callback.
        auto encoded_value = encoding_callback_(pending_fixed_value_);
        if (!encoded_value) {
            return std::unexpected(encoded_value.error());
        }
        // 3. Set parser's pending fixed value to the empty string.
        pending_fixed_value_.clear();
        // 4-5. Append a fixed-text part without modifier.
        part_list_.push_back(
            Part{PartType::fixed_text, std::move(*encoded_value), PartModifier::none, "", "", ""});
        return {};
    }

    // https://urlpattern.spec.whatwg.org/#add-a-part
    Result<void> add_part(const std::string& prefix, const Token* name_token,
                          const Token* regexp_or_wildcard_token, const std::string& suffix,
                          const Token* modifier_token) {
        // 1-2. Let modifier follow the modifier token.
        PartModifier modifier = PartModifier::none;
        if (modifier_token) {
            if (modifier_token->value == "?") {
                modifier = PartModifier::optional;
            } else if (modifier_token->value == "*") {
                modifier = PartModifier::zero_or_more;
            } else if (modifier_token->value == "+") {
                modifier = PartModifier::one_or_more;
            }
        }
        // 3. Plain text without a modifier only extends the pending fixed value.
        if (!name_token && !regexp_or_wildcard_token && modifier == PartModifier::none) {
            pending_fixed_value_ += prefix;
            return {};
        }
        // 4. Maybe add a part from the pending fixed value.
        if (auto r = maybe_add_part_from_pending_fixed_value(); !r) {
            return r;
        }
        // 5. Text with a modifier is a fixed-text part of its own.
        if (!name_token && !regexp_or_wildcard_token) {
            // 1. Assert: suffix is the empty string.
            // 2. An empty group adds nothing.
            if (prefix.empty()) {
                return {};
            }
            // 3-5. Append a fixed-text part with the encoded prefix and the modifier.
            auto encoded_value = encoding_callback_(prefix);
            if (!encoded_value) {
                return std::unexpected(encoded_value.error());
            }
            part_list_.push_back(
                Part{PartType::fixed_text, std::move(*encoded_value), modifier, "", "", ""});
            return {};
        }
        // 6-9. Let regexp value come from the token: a segment wildcard by default.
        std::string regexp_value;
        if (!regexp_or_wildcard_token) {
            regexp_value = segment_wildcard_regexp_;
        } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
            regexp_value = kFullWildcardRegexpValue;
        } else {
            regexp_value = regexp_or_wildcard_token->value;
        }
        // 10-12. Let type be "regexp", unless the value is one of the two wildcards.
        PartType type = PartType::regexp;
        if (regexp_value == segment_wildcard_regexp_) {
            type = PartType::segment_wildcard;
            regexp_value.clear();
        } else if (regexp_value == kFullWildcardRegexpValue) {
            type = PartType::full_wildcard;
            regexp_value.clear();
        }
        // 13-15. Let name be the name token's value, or else the next numeric name.
        std::string name;
        if (name_token) {
            name = name_token->value;
        } else if (regexp_or_wildcard_token) {
            name = std::to_string(next_numeric_name_);
            ++next_numeric_name_;
        }
        // 16. A duplicate name is an error.
        if (!names_.insert(name).second) {
            return std::unexpected(invalid_pattern("duplicate group name \"" + name + "\""));
        }
        // 17-18. Encode the prefix and the suffix.
        auto encoded_prefix = encoding_callback_(prefix);
        if (!encoded_prefix) {
            return std::unexpected(encoded_prefix.error());
        }
        auto encoded_suffix = encoding_callback_(suffix);
        if (!encoded_suffix) {
            return std::unexpected(encoded_suffix.error());
        }
        // 19-20. Append the part.
        part_list_.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                                  std::move(*encoded_prefix), std::move(*encoded_suffix)});
        return {};
    }

    std::vector<Token> tokens_;
    const EncodingCallback& encoding_callback_;
    std::string segment_wildcard_regexp_;
    std::string prefix_code_point_;
    PartList part_list_;
    // The names in the part list, for https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
    std::unordered_set<std::string> names_;
    std::string pending_fixed_value_;
    std::size_t index_ = 0;
    std::size_t next_numeric_name_ = 0;
};

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view modifier_to_string(PartModifier modifier) {
    switch (modifier) {
        case PartModifier::zero_or_more:
            return "*";
        case PartModifier::optional:
            return "?";
        case PartModifier::one_or_more:
            return "+";
        case PartModifier::none:
            break;
    }
    return "";
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string generate_segment_wildcard_regexp(const PatternOptions& options) {
    // 1-4. "[^" + the escaped delimiter + "]+?".
    return "[^" + escape_regexp_string(options.delimiter_code_point) + "]+?";
}

Result<PartList> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                      const EncodingCallback& encoding_callback) {
    // 1-2. Tokenize strictly and set up the parser.
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    return PatternParser(std::move(*tokens), options, encoding_callback).run();
}

Result<std::string> generate_pattern_string(const PartList& part_list,
                                            const PatternOptions& options) {
    // Text that canonicalised to nothing (a newline, say) leaves a part that writes nothing, so
    // the parts on either side of it meet in the result: they, not it, decide whether a "*" or a
    // modifier would be read as belonging to the part before.
    const auto writes_nothing = [](const Part& part) {
        return part.type == PartType::fixed_text && part.modifier == PartModifier::none &&
               part.value.empty();
    };
    const auto neighbour = [&](std::size_t from, bool forward) -> const Part* {
        for (std::size_t at = from; forward ? at + 1 < part_list.size() : at > 0;) {
            at = forward ? at + 1 : at - 1;
            if (!writes_nothing(part_list[at])) {
                return &part_list[at];
            }
        }
        return nullptr;
    };
    // 1. Let result be the empty string.
    std::string result;
    // 2-3. For each index of the part list:
    for (std::size_t index = 0; index < part_list.size(); ++index) {
        // 1-3. Let part, previous part and next part be the parts around index.
        const Part& part = part_list[index];
        const Part* previous_part = neighbour(index, false);
        const Part* next_part = neighbour(index, true);
        // 4. Fixed text: escaped, in a group when it has a modifier.
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_pattern_string(part.value);
                continue;
            }
            result += "{" + escape_pattern_string(part.value) + "}";
            result += modifier_to_string(part.modifier);
            continue;
        }
        // 5. Let custom name be true unless the name is a number.
        const bool custom_name = !is_ascii_digit(part.name[0]);
        // 6. Let needs grouping be true when the part has a suffix or an unusual prefix.
        bool needs_grouping = !part.suffix.empty() ||
                              (!part.prefix.empty() && part.prefix != options.prefix_code_point);
        // 7. A bare ":name" followed by text or a number that would read as part of the name.
        if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
            part.modifier == PartModifier::none && next_part && next_part->prefix.empty() &&
            next_part->suffix.empty()) {
            if (next_part->type == PartType::fixed_text) {
                // Text that canonicalised to nothing cannot read as part of the name.
                if (!next_part->value.empty()) {
                    const DecodedCodePoint first = decode_utf8_at(next_part->value, 0);
                    const std::optional<bool> valid = is_valid_name_code_point(first.value, false);
                    if (!valid) {
                        return std::unexpected(unsupported_construct(
                            "text after a group name with a code point unknown "
                            "to this build's Unicode data"));
                    }
                    needs_grouping = *valid;
                }
            } else {
                needs_grouping = is_ascii_digit(next_part->name[0]);
            }
        }
        // 8. A part without prefix after text ending in the prefix code point.
        if (!needs_grouping && part.prefix.empty() && previous_part &&
            previous_part->type == PartType::fixed_text && !options.prefix_code_point.empty() &&
            previous_part->value.ends_with(options.prefix_code_point)) {
            needs_grouping = true;
        }
        // 9-10. Assert: part's name is not empty. Open the group if needed.
        if (needs_grouping) {
            result += "{";
        }
        // 11. Append the escaped prefix.
        result += escape_pattern_string(part.prefix);
        // 12. Append the name.
        if (custom_name) {
            result += ":" + part.name;
        }
        // 13-15. Append the regexp or wildcard.
        if (part.type == PartType::regexp) {
            result += "(" + part.value + ")";
        } else if (part.type == PartType::segment_wildcard && !custom_name) {
            result += "(" + generate_segment_wildcard_regexp(options) + ")";
        } else if (part.type == PartType::full_wildcard) {
            if (!custom_name && (!previous_part || previous_part->type == PartType::fixed_text ||
                                 previous_part->modifier != PartModifier::none || needs_grouping ||
                                 !part.prefix.empty())) {
                result += "*";
            } else {
                result += "(" + std::string(kFullWildcardRegexpValue) + ")";
            }
        }
        // 16. Keep a suffix that would read as part of the name apart from it.
        if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty()) {
            const DecodedCodePoint first = decode_utf8_at(part.suffix, 0);
            const std::optional<bool> valid = is_valid_name_code_point(first.value, false);
            if (!valid) {
                return std::unexpected(
                    unsupported_construct("text after a group name with a code point unknown to "
                                          "this build's Unicode data"));
            }
            if (*valid) {
                result += "\\";
            }
        }
        // 17. Append the escaped suffix.
        result += escape_pattern_string(part.suffix);
        // 18. Close the group.
        if (needs_grouping) {
            result += "}";
        }
        // 19. Append the modifier.
        result += modifier_to_string(part.modifier);
    }
    // 4. Return result.
    return result;
}

std::string escape_pattern_string(std::string_view input) {
    std::string result;
    for (char c : input) {
        switch (c) {
            case '+':
            case '*':
            case '?':
            case ':':
            case '{':
            case '}':
            case '(':
            case ')':
            case '\\':
                result += '\\';
                break;
            default:
                break;
        }
        result += c;
    }
    return result;
}

std::string escape_regexp_string(std::string_view input) {
    std::string result;
    for (char c : input) {
        switch (c) {
            case '.':
            case '+':
            case '*':
            case '?':
            case '^':
            case '$':
            case '{':
            case '}':
            case '(':
            case ')':
            case '[':
            case ']':
            case '|':
            case '/':
            case '\\':
                result += '\\';
                break;
            default:
                break;
        }
        result += c;
    }
    return result;
}

}  // namespace fendrel::base::url_pattern_detail
