#pragma once

// Tokenizing a URL pattern string (https://urlpattern.spec.whatwg.org/#tokenizing).
// Positions are byte offsets into the UTF-8 input; a token's value is the text it stands for
// (without the ":" of a name, the "\" of an escape or the parentheses of a regexp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/url_pattern_name_code_point.hpp"

namespace fendrel::base::url_pattern_detail {

enum class TokenType : std::uint8_t {
    open,               // "{"
    close,              // "}"
    regexp,             // "(...)"
    name,               // ":name"
    character,          // any other code point
    escaped_character,  // "\x"
    other_modifier,     // "?" or "+"
    asterisk,           // "*"
    end,
    invalid_character,  // only under the lenient policy
};

struct Token {
    TokenType type = TokenType::end;
    std::size_t index = 0;  // where the token starts in the input (at its "\", ":" or "(")
    std::string value;
};

enum class TokenizePolicy : std::uint8_t { strict, lenient };

// The input must be valid UTF-8. Fails with an invalid-pattern error under the strict policy,
// and with an unsupported-construct error for a group name code point of unknown class.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

struct DecodedCodePoint {
    char32_t value = 0;
    std::size_t length = 0;  // bytes
};

// Decodes the code point starting at byte `index` (which must be < text.size()). An ill-formed
// sequence decodes as U+FFFD of length 1.
DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t index);
bool is_valid_utf8(std::string_view text);

}  // namespace fendrel::base::url_pattern_detail
