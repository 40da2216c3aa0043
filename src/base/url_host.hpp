#pragma once

// Host parsing and serialising of the URL Standard
// (https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)). Failures carry a static reason
// (no allocation); Url::parse turns it into its Error.

#include <expected>
#include <string>
#include <string_view>

#include "base/url.hpp"

namespace fendrel::base {

template <class T>
using HostParseResult = std::expected<T, std::string_view>;

// The host parser: input is the UTF-8 host text of a URL (tabs and newlines already removed);
// is_opaque is "url is not special". Non-ASCII domains and "xn--" labels fail with
// kUrlIdnaUnsupported.
HostParseResult<Host> parse_host(std::string_view input, bool is_opaque);

HostParseResult<Ipv4Address> parse_ipv4(std::string_view input);
HostParseResult<Ipv6Address> parse_ipv6(std::string_view input);        // without the brackets
HostParseResult<OpaqueHost> parse_opaque_host(std::string_view input);  // "" gives ""
bool ends_in_a_number(std::string_view domain);

void append_serialized_host(std::string& out, const Host& host);

inline bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

inline bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

}  // namespace fendrel::base
