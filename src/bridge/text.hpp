#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Small text helpers of the carriers.
namespace fendrel::bridge {

// Percent-decodes the text; "%" not followed by two hex digits stays as it is. The decoded bytes
// are read as UTF-8 and every ill-formed sequence becomes U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// The pieces one after another, in one allocation: answers and refusals are built per request.
std::string concatenated(std::initializer_list<std::string_view> pieces);

// Replaces each maximal ill-formed UTF-8 subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// An unsigned 32-bit decimal number: digits only, with one optional leading "+".
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

// The text as the body of a single-quoted script string literal: backslash and apostrophe
// escaped.
std::string escape_single_quoted(std::string_view text);
// The length escape_single_quoted would give, without building it.
std::size_t escaped_single_quoted_size(std::string_view text);

}  // namespace fendrel::bridge
