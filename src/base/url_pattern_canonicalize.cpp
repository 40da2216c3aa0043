#include "base/url_pattern_canonicalize.hpp"

#include <cstdint>

#include "base/percent_encoding.hpp"
#include "base/url.hpp"
#include "base/url_host.hpp"
#include "base/url_pattern_error.hpp"

namespace fendrel::base::url_pattern_detail {
namespace {

// The basic URL parser removes every ASCII tab or newline before it starts.
std::string remove_tab_and_newline(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') {
            result += c;
        }
    }
    return result;
}

Error url_failure(std::string_view component, std::string_view why) {
    if (why == kUrlIdnaUnsupported) {
        return unsupported_construct("internationalised domain name");
    }
    return invalid_pattern("invalid " + std::string(component) + ": " + std::string(why));
}

Result<Url> parse_dummy(std::string_view component, const std::string& text) {
    auto url = Url::parse(text);
    if (!url) {
        return std::unexpected(url_failure(component, url.error().message()));
    }
    return url;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Result<std::string> canonicalize_protocol(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) {
        return std::string();
    }
    // 2. Let parseResult be the result of running the basic URL parser given value followed by
    //    "://dummy.invalid/".
    auto url = parse_dummy("protocol", std::string(value) + "://dummy.invalid/");
    // 3. If parseResult is failure, then throw a TypeError.
    if (!url) {
        return std::unexpected(url.error());
    }
    // 4. Return parseResult's scheme.
    return std::string(url->scheme());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Result<std::string> canonicalize_username(std::string_view value) {
    // 1-4. Setting a URL's username percent-encodes it with the userinfo set.
    return percent_encode(value, PercentEncodeSet::userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Result<std::string> canonicalize_password(std::string_view value) {
    return percent_encode(value, PercentEncodeSet::userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
// The hostname state (https://url.spec.whatwg.org/#hostname-state) with a state override, on a
// dummy URL with a special scheme.
Result<std::string> canonicalize_hostname(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) {
        return std::string();
    }
    const std::string input = remove_tab_and_newline(value);
    // The host text runs to the first "/", "?", "#" or "\" (special URL) or ":" outside brackets.
    std::string buffer;
    bool inside_brackets = false;
    for (char c : input) {
        if (c == ':' && !inside_brackets) {
            // A port is no part of a hostname: with a hostname state override this fails.
            return std::unexpected(invalid_pattern("invalid hostname: \"" + input + "\""));
        }
        if (c == '/' || c == '?' || c == '#' || c == '\\') {
            break;
        }
        if (c == '[') {
            inside_brackets = true;
        }
        if (c == ']') {
            inside_brackets = false;
        }
        buffer += c;
    }
    // A special URL needs a host.
    if (buffer.empty()) {
        return std::unexpected(invalid_pattern("invalid hostname: empty host"));
    }
    // Host parsing; the URL is special, so the host is not opaque.
    auto host = parse_host(buffer, false);
    if (!host) {
        return std::unexpected(url_failure("hostname", host.error()));
    }
    return serialize_host(*host);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    // 1. Let result be the empty string.
    std::string result;
    // 2. For each code point in value:
    for (char c : value) {
        // 1. Only hex digits, "[", "]" and ":" may appear.
        if (!is_ascii_hex_digit(static_cast<unsigned char>(c)) && c != '[' && c != ']' &&
            c != ':') {
            return std::unexpected(invalid_pattern("invalid IPv6 hostname"));
        }
        // 2. Append the ASCII lowercase of code point to result.
        result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    // 3. Return result.
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
// The port state (https://url.spec.whatwg.org/#port-state) with a state override.
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
    // 1. If portValue is the empty string, return portValue.
    if (value.empty()) {
        return std::string();
    }
    const std::string input = remove_tab_and_newline(value);
    // The leading ASCII digits are the port; with a state override anything else ends it.
    std::uint32_t port = 0;
    std::size_t digits = 0;
    for (char c : input) {
        if (c < '0' || c > '9') {
            break;
        }
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        if (port > 65535) {
            return std::unexpected(invalid_pattern("port out of range"));
        }
        ++digits;
    }
    if (digits == 0) {
        return std::unexpected(invalid_pattern("invalid port: \"" + input + "\""));
    }
    // The port of the scheme given is null, that is "".
    if (protocol) {
        const std::optional<std::uint16_t> known = default_port(*protocol);
        if (known && *known == port) {
            return std::string();
        }
    }
    return std::to_string(port);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Result<std::string> canonicalize_pathname(std::string_view value) {
    // 1. If value is the empty string, then return value.
    if (value.empty()) {
        return std::string();
    }
    // 2-4. Without a leading "/", parse "/-" + value so that ".." cannot climb out of it.
    const bool leading_slash = value.front() == '/';
    std::string modified_value = leading_slash ? "" : "/-";
    // 5-7. Parse in the path start state of a non-special dummy URL. NOTE: a full parse
    // ends the path at "?" or "#" and drops trailing spaces; the path state would
    // percent-encode all of them (they are in the path percent-encode set), so encode them first.
    for (char c : remove_tab_and_newline(value)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || c == '?' || c == '#') {
            percent_encode_append(modified_value, byte, PercentEncodeSet::path);
        } else {
            modified_value += c;
        }
    }
    auto url = parse_dummy("pathname", "fake://dummy" + modified_value);
    if (!url) {
        return std::unexpected(url.error());
    }
    // 8. Let result be the result of URL path serializing dummyURL.
    std::string result = url->pathname();
    // 9. Remove the "/-" added above.
    if (!leading_slash) {
        result.erase(0, 2);
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) {
        return std::string();
    }
    // 2-4. Parse in the opaque path state with a state override. NOTE: entered so, the state
    // keeps "?" and "#" in the path, as the path state does: a pattern's pathname has no query or
    // fragment, and reading one there would drop pattern text. Each run between them goes
    // through a full parse, with "x" before it to keep the path opaque (a full parse would read
    // a leading "/" as a hierarchical path) and "x" after it to keep trailing spaces (which a
    // full parse strips).
    const std::string input = remove_tab_and_newline(value);
    std::string result;
    for (std::size_t start = 0;;) {
        const std::size_t stop = input.find_first_of("?#", start);
        const std::string_view run = std::string_view(input).substr(start, stop - start);
        auto url = parse_dummy("pathname", "fake:x" + std::string(run) + "x");
        if (!url) {
            return std::unexpected(url.error());
        }
        const std::string_view path = url->pathname_view();
        result.append(path.substr(1, path.size() - 2));
        if (stop == std::string::npos) {
            break;
        }
        // A space just before "?" or "#" is written "%20".
        if (result.ends_with(' ')) {
            result.replace(result.size() - 1, 1, "%20");
        }
        result.push_back(input[stop]);
        start = stop + 1;
    }
    // 5. Return the result of URL path serializing dummyURL.
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Result<std::string> canonicalize_search(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) {
        return std::string();
    }
    // 2-5. The query state with a state override on a non-special URL: "#" belongs to the
    // query, and everything is percent-encoded with the query set.
    return percent_encode(remove_tab_and_newline(value), PercentEncodeSet::query);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Result<std::string> canonicalize_hash(std::string_view value) {
    // 1. If value is the empty string, return value.
    if (value.empty()) {
        return std::string();
    }
    // 2-5. The fragment state: percent-encoded with the fragment set.
    return percent_encode(remove_tab_and_newline(value), PercentEncodeSet::fragment);
}

}  // namespace fendrel::base::url_pattern_detail
