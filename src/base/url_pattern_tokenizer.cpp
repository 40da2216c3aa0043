#include "base/url_pattern_tokenizer.hpp"

#include "base/url_pattern_error.hpp"

namespace fendrel::base::url_pattern_detail {

DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (index + length > text.size()) {
        return {0xFFFD, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[index + i]);
        if ((next & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0xFFFD, 1};
    }
    return {value, length};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint cp = decode_utf8_at(text, i);
        // A real U+FFFD is three bytes long; a one-byte U+FFFD is an ill-formed sequence.
        if (cp.value == 0xFFFD && cp.length == 1) {
            return false;
        }
        i += cp.length;
    }
    return true;
}

namespace {

// https://urlpattern.spec.whatwg.org/#tokenizer
class Tokenizer {
  public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    // https://urlpattern.spec.whatwg.org/#tokenize
    Result<std::vector<Token>> run() {
        // 2. While tokenizer's index is less than tokenizer's input's code point length:
        while (index_ < input_.size()) {
            // 1. Run seek and get the next code point given tokenizer and tokenizer's index.
            seek_and_get_next_code_point(index_);
            // 2. If tokenizer's code point is U+002A (*): add an asterisk token.
            if (code_point_ == '*') {
                add_token_with_default_position_and_length(TokenType::asterisk);
                continue;
            }
            // 3. "+" or "?": add an other-modifier token.
            if (code_point_ == '+' || code_point_ == '?') {
                add_token_with_default_position_and_length(TokenType::other_modifier);
                continue;
            }
            // 4. "\": an escaped character.
            if (code_point_ == '\\') {
                // 1. A backslash that ends the input escapes nothing.
                if (next_index_ == input_.size()) {
                    if (auto r = process_tokenizing_error(next_index_, index_); !r) {
                        return fail(r);
                    }
                    continue;
                }
                // 2-4. Take the next code point as the token's value.
                const std::size_t escaped_index = next_index_;
                get_next_code_point();
                add_token_with_default_length(TokenType::escaped_character, next_index_,
                                              escaped_index);
                continue;
            }
            // 5-6. "{" and "}".
            if (code_point_ == '{') {
                add_token_with_default_position_and_length(TokenType::open);
                continue;
            }
            if (code_point_ == '}') {
                add_token_with_default_position_and_length(TokenType::close);
                continue;
            }
            // 7. ":" starts a name.
            if (code_point_ == ':') {
                if (auto r = tokenize_name(); !r) {
                    return fail(r);
                }
                continue;
            }
            // 8. "(" starts a regexp.
            if (code_point_ == '(') {
                if (auto r = tokenize_regexp(); !r) {
                    return fail(r);
                }
                continue;
            }
            // 9. Anything else is a character.
            add_token_with_default_position_and_length(TokenType::character);
        }
        // 3. Add an end token.
        add_token_with_default_length(TokenType::end, index_, index_);
        // 4. Return tokenizer's token list.
        return std::move(tokens_);
    }

  private:
    static Result<std::vector<Token>> fail(const Result<void>& r) {
        return std::unexpected(r.error());
    }

    // Step 2.7 of "tokenize".
    Result<void> tokenize_name() {
        // 1-2. Let name position be tokenizer's next index; let name start be name position.
        std::size_t name_position = next_index_;
        const std::size_t name_start = name_position;
        // 3. While name position is less than the input's length:
        while (name_position < input_.size()) {
            // 1. Seek and get the next code point given name position.
            seek_and_get_next_code_point(name_position);
            // 2-3. Let valid code point be the result of is a valid name code point.
            const std::optional<bool> valid =
                is_valid_name_code_point(code_point_, name_position == name_start);
            if (!valid) {
                return std::unexpected(unsupported_construct(
                    "group name with a code point unknown to this build's Unicode data"));
            }
            // 4. If valid code point is false, break.
            if (!*valid) {
                break;
            }
            // 5. Set name position to tokenizer's next index.
            name_position = next_index_;
        }
        // 4. An empty name is an error.
        if (name_position <= name_start) {
            return process_tokenizing_error(name_start, index_);
        }
        // 5. Add a name token.
        add_token_with_default_length(TokenType::name, name_position, name_start);
        return {};
    }

    // Step 2.8 of "tokenize".
    Result<void> tokenize_regexp() {
        // 1-5. Let depth be 1, regexp position and regexp start the next index, error false.
        std::size_t depth = 1;
        std::size_t regexp_position = next_index_;
        const std::size_t regexp_start = regexp_position;
        bool error = false;
        // 6. While regexp position is less than the input's length:
        while (regexp_position < input_.size()) {
            // 1. Seek and get the next code point given regexp position.
            seek_and_get_next_code_point(regexp_position);
            // 2. A regexp is ASCII only.
            if (code_point_ >= 0x80) {
                if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                    return r;
                }
                error = true;
                break;
            }
            // 3. A regexp may not start with "?" (no lookaround or named groups).
            if (regexp_position == regexp_start && code_point_ == '?') {
                if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                    return r;
                }
                error = true;
                break;
            }
            // 4. "\" escapes the next ASCII code point.
            if (code_point_ == '\\') {
                // 1. A backslash that ends the input is an error.
                if (next_index_ == input_.size()) {
                    if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                        return r;
                    }
                    error = true;
                    break;
                }
                // 2. Get the next code point.
                get_next_code_point();
                // 3. It must be ASCII.
                if (code_point_ >= 0x80) {
                    if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                        return r;
                    }
                    error = true;
                    break;
                }
                // 4. Set regexp position to tokenizer's next index.
                regexp_position = next_index_;
                continue;
            }
            // 5. ")" closes a level; the last one ends the regexp.
            if (code_point_ == ')') {
                --depth;
                if (depth == 0) {
                    regexp_position = next_index_;
                    break;
                }
            } else if (code_point_ == '(') {
                // 6. A nested group must be a non-capturing "(?".
                ++depth;
                if (next_index_ == input_.size()) {
                    if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                        return r;
                    }
                    error = true;
                    break;
                }
                const std::size_t temporary_position = next_index_;
                get_next_code_point();
                if (code_point_ != '?') {
                    if (auto r = process_tokenizing_error(regexp_start, index_); !r) {
                        return r;
                    }
                    error = true;
                    break;
                }
                next_index_ = temporary_position;
            }
            // 7. Set regexp position to tokenizer's next index.
            regexp_position = next_index_;
        }
        // 7. If error is true, continue.
        if (error) {
            return {};
        }
        // 8. An unclosed regexp is an error.
        if (depth != 0) {
            return process_tokenizing_error(regexp_start, index_);
        }
        // 9-10. An empty regexp is an error.
        const std::size_t regexp_length = regexp_position - regexp_start - 1;
        if (regexp_length == 0) {
            return process_tokenizing_error(regexp_start, index_);
        }
        // 11. Add a regexp token.
        add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
        return {};
    }

    // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
    void get_next_code_point() {
        const DecodedCodePoint cp = decode_utf8_at(input_, next_index_);
        code_point_ = cp.value;
        next_index_ += cp.length;
    }

    // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
    void seek_and_get_next_code_point(std::size_t index) {
        next_index_ = index;
        get_next_code_point();
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
        // 1-5. The token's index is where its text starts ("\", ":" or "(" included).
        tokens_.push_back(
            Token{type, index_, std::string(input_.substr(value_position, value_length))});
        // 6. Set tokenizer's index to next position.
        index_ = next_position;
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
    void add_token_with_default_length(TokenType type, std::size_t next_position,
                                       std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
    void add_token_with_default_position_and_length(TokenType type) {
        add_token_with_default_length(type, next_index_, index_);
    }

    // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
    Result<void> process_tokenizing_error(std::size_t next_position, std::size_t value_position) {
        // 1. Under the strict policy, an error ends tokenizing.
        if (policy_ == TokenizePolicy::strict) {
            return std::unexpected(invalid_pattern("unexpected character at offset " +
                                                   std::to_string(value_position)));
        }
        // 2-3. Otherwise the text becomes an invalid-char token.
        add_token_with_default_length(TokenType::invalid_character, next_position, value_position);
        return {};
    }

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

}  // namespace fendrel::base::url_pattern_detail
