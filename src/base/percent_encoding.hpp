#pragma once

// Percent-encoding and -decoding of the URL Standard
// (https://url.spec.whatwg.org/#percent-encoded-bytes). Strings are UTF-8 bytes: UTF-8
// percent-encoding a code point is percent-encoding each of its bytes, so these work byte by byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fendrel::base {

enum class PercentEncodeSet : std::uint8_t {
    c0_control,       // C0 controls and every byte above 0x7E
    fragment,         // C0 control set + space " < > `
    query,            // C0 control set + space " # < >
    special_query,    // query set + '
    path,             // query set + ? ^ ` { }
    userinfo,         // path set + / : ; = @ [ \ ] ^ |
    component,        // userinfo set + $ % & + ,
    form_urlencoded,  // component set + ! ' ( ) ~
};

namespace detail {
// One 256-bit table per set: bit b of word b/64 is set when byte b is in the set.
using ByteSet = std::array<std::uint64_t, 4>;
extern const std::array<ByteSet, 8> kPercentEncodeSets;
}  // namespace detail

inline bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set) {
    const auto& table = detail::kPercentEncodeSets[static_cast<std::size_t>(set)];
    return (table[byte >> 6] >> (byte & 63)) & 1u;
}

// Appends bytes to out, each byte of the set as "%XX" (upper-case hex).
void percent_encode_append(std::string& out, std::string_view bytes, PercentEncodeSet set);
// Appends one byte, encoded if it is in the set.
void percent_encode_append(std::string& out, unsigned char byte, PercentEncodeSet set);
std::string percent_encode(std::string_view bytes, PercentEncodeSet set);

// Percent-decoding: "%XX" with two hex digits becomes that byte; anything else is kept.
void percent_decode_append(std::string& out, std::string_view input);
std::string percent_decode(std::string_view input);

inline bool is_ascii_hex_digit(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

}  // namespace fendrel::base
