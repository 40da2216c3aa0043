// The basic URL parser of the URL Standard, and its URL serializer.
//
// The states are the standard's, in its order, each with its steps in the standard's words.
// NOTE: there is no state override (the setters are left out); the input is worked through as
// UTF-8 bytes, as the code points that steer the machine are all ASCII and UTF-8
// percent-encoding a code point is percent-encoding each of its bytes; ill-formed UTF-8 is
// read as U+FFFD first, as the standard's UTF-8 decoding of the input would.
//
// Allocation: the components are collected in scratch strings of the parse (short ones stay in
// their small-string buffers), then written once into the URL's single href string. A parse
// allocates that string and, for a domain or opaque host longer than the small-string buffer,
// the host record. The common shape of absolute address takes a shortcut that writes the href
// straight from the input (see parse_common_shape).

#include "base/url_parser.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/percent_encoding.hpp"
#include "base/url.hpp"
#include "base/url_host.hpp"

namespace fendrel::base {
namespace {

constexpr int kEof = -1;

enum class State : std::uint8_t {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// The working buffers of one parse. Each parse has its own: a per-thread set would need a
// thread-local object with a destructor, which MinGW's runtime may run after the thread's
// storage is gone.
struct Scratch {
    std::string decoded;  // the input with ill-formed UTF-8 replaced, when needed
    std::string cleaned;  // the input without tabs and newlines, when needed
    std::string scheme, username, password, path, query, fragment, buffer;
};

constexpr bool is_ascii_alpha(int c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
constexpr bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr char to_lower(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
           (s[1] == ':' || s[1] == '|');
}

bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_ascii_alpha(static_cast<unsigned char>(s[0])) ||
        (s[1] != ':' && s[1] != '|')) {
        return false;
    }
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// "/X:" or "/X:/...": the first segment of a path is a normalized Windows drive letter.
bool first_segment_is_normalized_drive_letter(std::string_view path) {
    return path.size() >= 3 && path[0] == '/' &&
           is_ascii_alpha(static_cast<unsigned char>(path[1])) && path[2] == ':' &&
           (path.size() == 3 || path[3] == '/');
}

bool is_dot_2e(std::string_view s, std::size_t i) {
    return s[i] == '%' && s[i + 1] == '2' && (s[i + 2] | 0x20) == 'e';
}

bool is_single_dot_segment(std::string_view s) {
    return s == "." || (s.size() == 3 && is_dot_2e(s, 0));
}

bool is_double_dot_segment(std::string_view s) {
    switch (s.size()) {
        case 2:
            return s == "..";
        case 4:
            return (s[0] == '.' && is_dot_2e(s, 1)) || (is_dot_2e(s, 0) && s[3] == '.');
        case 6:
            return is_dot_2e(s, 0) && is_dot_2e(s, 3);
        default:
            return false;
    }
}

// UTF-8 decoding as the Encoding Standard does it: each maximal ill-formed subsequence becomes
// U+FFFD. Returns false (and leaves out untouched) when the input is well-formed.
bool replace_ill_formed_utf8(std::string_view in, std::string& out) {
    std::size_t i = 0;
    while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80) {
        ++i;
    }
    if (i == in.size()) {
        return false;
    }

    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    bool replaced = false;
    std::size_t sequence_start = i;
    int needed = 0, seen = 0;
    unsigned lower = 0x80, upper = 0xBF;
    out.assign(in.data(), i);
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (needed == 0) {
            sequence_start = i;
            ++i;
            if (b < 0x80) {
                out.push_back(static_cast<char>(b));
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) {
                    lower = 0xA0;
                }
                if (b == 0xED) {
                    upper = 0x9F;
                }
                needed = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) {
                    lower = 0x90;
                }
                if (b == 0xF4) {
                    upper = 0x8F;
                }
                needed = 3;
            } else {
                out.append(kReplacement, 3);
                replaced = true;
            }
            continue;
        }
        if (b < lower || b > upper) {
            // The byte is read again as the start of a sequence.
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.append(kReplacement, 3);
            replaced = true;
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        ++i;
        if (++seen == needed) {
            out.append(in.data() + sequence_start, i - sequence_start);
            needed = seen = 0;
        }
    }
    if (needed != 0) {
        out.append(kReplacement, 3);
        replaced = true;
    }
    return replaced;
}

}  // namespace

class UrlBuilder {
  public:
    static Result<Url> parse(std::string_view raw, const Url* base);
    static std::optional<Url> parse_common_shape(std::string_view input);
};

Result<Url> Url::parse(std::string_view input, const Url* base) {
    if (std::optional<Url> url = UrlBuilder::parse_common_shape(input)) {
        return std::move(*url);
    }
    return UrlBuilder::parse(input, base);
}

Result<Url> url_parser_detail::parse_by_states(std::string_view input, const Url* base) {
    return UrlBuilder::parse(input, base);
}

std::optional<Url> url_parser_detail::parse_common_shape(std::string_view input) {
    return UrlBuilder::parse_common_shape(input);
}

namespace {

// What a byte may be in each part of an address of the common shape.
enum ByteClass : std::uint8_t {
    scheme_byte = 1 << 0,    // ASCII alphanumeric, "+", "-", "."
    domain_byte = 1 << 1,    // ASCII alphanumeric, "-", "."
    path_byte = 1 << 2,      // visible ASCII outside the path percent-encode set, not "/", "\"
    query_byte = 1 << 3,     // visible ASCII outside the special-query percent-encode set
    fragment_byte = 1 << 4,  // visible ASCII outside the fragment percent-encode set
};

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned b = 0x21; b < 0x7F; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const bool alphanumeric = is_ascii_alpha(c) || is_ascii_digit(c);
        std::uint8_t cls = 0;
        if (alphanumeric || c == '+' || c == '-' || c == '.') {
            cls |= scheme_byte;
        }
        if (alphanumeric || c == '-' || c == '.') {
            cls |= domain_byte;
        }
        if (c != '/' && c != '\\' && c != '?' && c != '#' && c != '"' && c != '<' && c != '>' &&
            c != '^' && c != '`' && c != '{' && c != '}') {
            cls |= path_byte;
        }
        if (c != '#' && c != '"' && c != '<' && c != '>' && c != '\'') {
            cls |= query_byte;
        }
        if (c != '"' && c != '<' && c != '>' && c != '`') {
            cls |= fragment_byte;
        }
        classes[b] = cls;
    }
    return classes;
}();

bool has_class(char c, ByteClass cls) {
    return (kByteClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// The last label of a domain that could be a number makes the host an IPv4 address.
bool may_end_in_a_number(std::string_view domain) {
    const std::size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    return last.empty() || is_ascii_digit(static_cast<unsigned char>(last.front()));
}

bool has_xn_label(std::string_view domain) {
    for (std::size_t start = 0;;) {
        const std::string_view label = domain.substr(start, 4);
        if (label.size() == 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
            label[2] == '-' && label[3] == '-') {
            return true;
        }
        const std::size_t dot = domain.find('.', start);
        if (dot == std::string_view::npos) {
            return false;
        }
        start = dot + 1;
    }
}

// Where the parts of an input of the common shape are (see parse_common_shape).
struct CommonShape {
    char scheme[6];  // lower-case, scheme_end bytes
    std::size_t scheme_end;
    std::size_t host_begin, host_end;
    std::size_t path_begin, path_end;
    std::size_t query_begin;     // index of '?', npos when there is none
    std::size_t fragment_begin;  // index of '#', npos when there is none
    std::optional<std::uint16_t> port;
};

// The one pass over an input that decides whether it has the common shape, and finds its parts.
// (Filled in place: a returned optional would be copied once more on every parse.)
bool scan_common_shape(std::string_view input, CommonShape& shape) {
    const std::size_t n = input.size();
    // Scheme: an ASCII alpha, then scheme bytes up to ":", followed by "//" and no third slash.
    std::size_t colon = 0;
    if (n == 0 || !is_ascii_alpha(static_cast<unsigned char>(input[0]))) {
        return false;
    }
    while (colon < n && has_class(input[colon], scheme_byte)) {
        ++colon;
    }
    if (colon + 2 >= n || input[colon] != ':' || input[colon + 1] != '/' ||
        input[colon + 2] != '/') {
        return false;
    }
    if (colon > sizeof shape.scheme - 1) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        shape.scheme[i] = to_lower(static_cast<unsigned char>(input[i]));
    }
    const std::string_view scheme_text(shape.scheme, colon);
    if (!is_special_scheme(scheme_text) || scheme_text == "file") {
        return false;
    }

    // Host: domain bytes up to ":", "/", "?", "#" or the end.
    const std::size_t host_begin = colon + 3;
    std::size_t p = host_begin;
    while (p < n && has_class(input[p], domain_byte)) {
        ++p;
    }
    const std::string_view domain = input.substr(host_begin, p - host_begin);
    if (domain.empty() || may_end_in_a_number(domain) || has_xn_label(domain)) {
        return false;
    }

    // Port: ASCII digits, at most 65535; the scheme's default is no port.
    std::optional<std::uint16_t> port;
    if (p < n && input[p] == ':') {
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (++p; p < n && is_ascii_digit(static_cast<unsigned char>(input[p])); ++p, ++digits) {
            value = value * 10 + static_cast<std::uint32_t>(input[p] - '0');
            if (value > 65535) {
                return false;
            }
        }
        if (digits != 0 && default_port(scheme_text) != value) {
            port = static_cast<std::uint16_t>(value);
        }
    }
    if (p < n && input[p] != '/' && input[p] != '?' && input[p] != '#') {
        return false;
    }

    // Path: segments of path bytes, none of them a dot segment.
    const std::size_t path_begin = p;
    while (p < n && input[p] == '/') {
        const std::size_t segment_begin = ++p;
        while (p < n && has_class(input[p], path_byte)) {
            ++p;
        }
        const std::string_view segment = input.substr(segment_begin, p - segment_begin);
        if (!segment.empty() && (segment[0] == '.' || segment[0] == '%') &&
            (is_single_dot_segment(segment) || is_double_dot_segment(segment))) {
            return false;
        }
    }
    const std::size_t path_end = p;
    if (p < n && input[p] != '?' && input[p] != '#') {
        return false;
    }

    // Query and fragment: bytes that their percent-encode sets leave alone.
    std::size_t query_begin = std::string_view::npos;
    if (p < n && input[p] == '?') {
        query_begin = p;
        for (++p; p < n && has_class(input[p], query_byte);) {
            ++p;
        }
    }
    std::size_t fragment_begin = std::string_view::npos;
    if (p < n && input[p] == '#') {
        fragment_begin = p;
        for (++p; p < n && has_class(input[p], fragment_byte);) {
            ++p;
        }
    }
    if (p != n) {
        return false;
    }
    shape.scheme_end = colon;
    shape.host_begin = host_begin;
    shape.host_end = host_begin + domain.size();
    shape.path_begin = path_begin;
    shape.path_end = path_end;
    shape.query_begin = query_begin;
    shape.fragment_begin = fragment_begin;
    shape.port = port;
    return true;
}

}  // namespace

// OPTIMIZATION: nearly every address a page or a request uses has one shape: a special scheme
// other than file, "//", an ASCII domain, perhaps a port, then a path, query and fragment with
// nothing to remove, percent-encode or resolve. For those, the states below would only copy the
// input and lower-case its scheme and domain; this does that in one pass and writes the href
// once. Anything else (a base needed, credentials, an IP address, tabs, spaces, dot segments,
// bytes to encode, non-ASCII, ...) returns nullopt and goes through the states.
std::optional<Url> UrlBuilder::parse_common_shape(std::string_view input) {
    CommonShape shape;
    if (!scan_common_shape(input, shape)) {
        return std::nullopt;
    }
    const std::size_t n = input.size();
    const auto& [scheme, colon, host_begin, host_end, path_begin, path_end, query_begin,
                 fragment_begin, port] = shape;
    const std::string_view domain = input.substr(host_begin, host_end - host_begin);

    // The href: lower-case scheme and domain, the port if any, an empty path as "/", and the
    // rest as it is.
    char port_text[5];
    std::size_t port_size = 0;
    if (port) {
        port_size = static_cast<std::size_t>(
            std::to_chars(port_text, port_text + sizeof port_text, *port).ptr - port_text);
    }
    const bool empty_path = path_begin == path_end;
    const std::size_t path_at = host_end + (port ? 1 + port_size : 0);
    // Where the input from the path on moves to in the href: it may move back, as a default or
    // zero-padded port gets shorter (unsigned arithmetic wraps, and the sums come out right).
    const std::size_t shift = path_at + (empty_path ? 1 : 0) - path_begin;
    Url url{Url::Unfilled{}};
    std::string& href = url.href_;
    const std::size_t href_size = n + shift;
    // The callback returns the size itself: the one it is handed can be the grown capacity.
    href.resize_and_overwrite(href_size, [&](char* out, std::size_t) {
        std::memcpy(out, scheme, colon);
        std::memcpy(out + colon, "://", 3);
        for (std::size_t i = 0; i < domain.size(); ++i) {
            out[host_begin + i] = to_lower(static_cast<unsigned char>(domain[i]));
        }
        if (port) {
            out[host_end] = ':';
            std::memcpy(out + host_end + 1, port_text, port_size);
        }
        if (empty_path) {
            out[path_at] = '/';
        }
        // The index first: the wrapped sum is a small offset, which a pointer must not pass
        // through.
        std::memcpy(out + (path_begin + shift), input.data() + path_begin, n - path_begin);
        return href_size;
    });

    url.scheme_end_ = colon;
    url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ =
        url.host_begin_ = host_begin;
    url.host_end_ = host_end;
    url.path_begin_ = path_at;
    url.path_end_ = path_end + shift;
    url.query_begin_ = query_begin == Url::npos ? Url::npos : query_begin + shift;
    url.fragment_begin_ = fragment_begin == Url::npos ? Url::npos : fragment_begin + shift;
    url.host_.emplace(std::in_place_type<Domain>, href.substr(host_begin, host_end - host_begin));
    url.port_ = port;
    url.special_ = true;
    url.opaque_path_ = false;
    return url;
}

std::optional<std::string_view> Url::common_shape_pathname(std::string_view input) {
    CommonShape shape;
    if (!scan_common_shape(input, shape)) {
        return std::nullopt;
    }
    if (shape.path_begin == shape.path_end) {
        return "/";
    }
    return input.substr(shape.path_begin, shape.path_end - shape.path_begin);
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
Result<Url> UrlBuilder::parse(std::string_view raw, const Url* base) {
    Scratch s;
    auto fail = [](std::string_view why) -> Result<Url> {
        return std::unexpected(Error(std::string(why)));
    };

    // The input as scalar values: ill-formed UTF-8 read as U+FFFD.
    std::string_view input = raw;
    if (replace_ill_formed_utf8(input, s.decoded)) {
        input = s.decoded;
    }
    // Remove any leading and trailing C0 control or space from input. Remove all ASCII tab or
    // newline from input.
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
        input.remove_prefix(1);
    }
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
        input.remove_suffix(1);
    }
    auto is_tab_or_newline = [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; };
    if (std::any_of(input.begin(), input.end(), is_tab_or_newline)) {
        s.cleaned.reserve(input.size());
        for (char ch : input) {
            if (!is_tab_or_newline(ch)) {
                s.cleaned.push_back(ch);
            }
        }
        input = s.cleaned;
    }

    std::string& scheme = s.scheme;
    std::string& username = s.username;
    std::string& password = s.password;
    std::string& path = s.path;  // non-opaque: "/" before each segment; opaque: the path itself
    std::string& query = s.query;
    std::string& fragment = s.fragment;
    std::string& buffer = s.buffer;
    std::optional<Host> host;
    std::optional<std::uint16_t> port;
    bool special = false, opaque_path = false, has_query = false, has_fragment = false;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;

    // https://url.spec.whatwg.org/#shorten-a-urls-path
    // If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows drive
    // letter, then return. Remove path's last item, if any.
    auto shorten_path = [&] {
        if (scheme == "file" && path.size() == 3 &&
            first_segment_is_normalized_drive_letter(path)) {
            return;
        }
        const auto slash = path.rfind('/');
        if (slash != std::string::npos) {
            path.resize(slash);
        }
    };
    auto copy_base_authority = [&] {
        username = base->username_view();
        password = base->password_view();
        host = base->host_;
        port = base->port_;
    };
    auto copy_base_query = [&] {
        const auto q = base->query_view();
        has_query = q.has_value();
        query = q.value_or(std::string_view{});
    };
    auto start_query = [&] {
        has_query = true;
        query.clear();
    };
    auto start_fragment = [&] {
        has_fragment = true;
        fragment.clear();
    };

    const auto n = static_cast<std::ptrdiff_t>(input.size());
    auto at = [&](std::ptrdiff_t i) -> int {
        return i >= 0 && i < n ? static_cast<unsigned char>(input[static_cast<std::size_t>(i)])
                               : kEof;
    };
    // The end of the run of bytes from p on that holds none of the stop bytes: within such a
    // run a state only appends, so it takes the run at once (p then ends on its last byte).
    auto run_end = [&](std::ptrdiff_t from, auto is_stop) {
        while (from < n && !is_stop(input[static_cast<std::size_t>(from)])) {
            ++from;
        }
        return from;
    };
    auto run = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        return input.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    State state = State::scheme_start;

    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        switch (state) {
            case State::scheme_start:
                // https://url.spec.whatwg.org/#scheme-start-state
                // If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme
                // state. Otherwise, set state to no scheme state and decrease pointer by 1.
                if (is_ascii_alpha(c)) {
                    buffer.push_back(to_lower(c));
                    state = State::scheme;
                } else {
                    state = State::no_scheme;
                    --p;
                }
                break;

            case State::scheme:
                // https://url.spec.whatwg.org/#scheme-state
                // If c is an ASCII alphanumeric, "+", "-" or ".", append c, lowercased, to buffer.
                // Otherwise, if c is ":", set url's scheme to buffer and buffer to the empty
                // string; then the next state is: file state for "file"; special relative or
                // authority state when url is special and base's scheme is url's scheme; special
                // authority slashes state when url is special; path or authority state (increasing
                // pointer by 1) when remaining starts with "/"; otherwise url's path is the empty
                // string and the state is opaque path state. Otherwise, set buffer to the empty
                // string, state to no scheme state, and start over (from the first code point in
                // input).
                if (c != kEof &&
                    (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.')) {
                    buffer.push_back(to_lower(c));
                } else if (c == ':') {
                    scheme.swap(buffer);
                    buffer.clear();
                    special = is_special_scheme(scheme);
                    if (scheme == "file") {
                        state = State::file;
                    } else if (special && base != nullptr && base->scheme() == scheme) {
                        state = State::special_relative_or_authority;
                    } else if (special) {
                        state = State::special_authority_slashes;
                    } else if (at(p + 1) == '/') {
                        state = State::path_or_authority;
                        ++p;
                    } else {
                        opaque_path = true;
                        path.clear();
                        state = State::opaque_path;
                    }
                } else {
                    buffer.clear();
                    state = State::no_scheme;
                    p = -1;  // start over from the first code point
                }
                break;

            case State::no_scheme:
                // https://url.spec.whatwg.org/#no-scheme-state
                // If base is null, or base has an opaque path and c is not "#", return failure.
                // Otherwise, if base has an opaque path and c is "#", set url's scheme, path and
                // query to base's, url's fragment to the empty string, and state to fragment state.
                // Otherwise, if base's scheme is not "file", set state to relative state and
                // decrease pointer by 1. Otherwise, set state to file state and decrease pointer
                // by 1.
                if (base == nullptr) {
                    return fail("relative URL without a base");
                }
                if (base->opaque_path_ && c != '#') {
                    return fail("relative URL against a base with an opaque path");
                }
                if (base->opaque_path_) {
                    scheme = base->scheme();
                    special = base->special_;
                    path = base->pathname_view();
                    opaque_path = true;
                    copy_base_query();
                    start_fragment();
                    state = State::fragment;
                } else if (base->scheme() != "file") {
                    state = State::relative;
                    --p;
                } else {
                    state = State::file;
                    --p;
                }
                break;

            case State::special_relative_or_authority:
                // https://url.spec.whatwg.org/#special-relative-or-authority-state
                // If c is "/" and remaining starts with "/", set state to special authority ignore
                // slashes state and increase pointer by 1. Otherwise, set state to relative state
                // and decrease pointer by 1.
                if (c == '/' && at(p + 1) == '/') {
                    state = State::special_authority_ignore_slashes;
                    ++p;
                } else {
                    state = State::relative;
                    --p;
                }
                break;

            case State::path_or_authority:
                // https://url.spec.whatwg.org/#path-or-authority-state
                // If c is "/", set state to authority state. Otherwise, set state to path state and
                // decrease pointer by 1.
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::relative:
                // https://url.spec.whatwg.org/#relative-state
                // Set url's scheme to base's scheme. If c is "/" (or "\" when url is special), set
                // state to relative slash state. Otherwise, set url's username, password, host,
                // port, path and query to base's; then if c is "?", set url's query to the empty
                // string and state to query state; if c is "#", set url's fragment to the empty
                // string and state to fragment state; otherwise, if c is not the EOF code point,
                // set url's query to null, shorten url's path, set state to path state and decrease
                // pointer by 1.
                scheme = base->scheme();
                special = base->special_;
                if (c == '/' || (special && c == '\\')) {
                    state = State::relative_slash;
                } else {
                    copy_base_authority();
                    path = base->pathname_view();
                    copy_base_query();
                    if (c == '?') {
                        start_query();
                        state = State::query;
                    } else if (c == '#') {
                        start_fragment();
                        state = State::fragment;
                    } else if (c != kEof) {
                        has_query = false;
                        query.clear();
                        shorten_path();
                        state = State::path;
                        --p;
                    }
                }
                break;

            case State::relative_slash:
                // https://url.spec.whatwg.org/#relative-slash-state
                // If url is special and c is "/" or "\", set state to special authority ignore
                // slashes state. Otherwise, if c is "/", set state to authority state. Otherwise,
                // set url's username, password, host and port to base's, state to path state, and
                // decrease pointer by 1.
                if (special && (c == '/' || c == '\\')) {
                    state = State::special_authority_ignore_slashes;
                } else if (c == '/') {
                    state = State::authority;
                } else {
                    copy_base_authority();
                    state = State::path;
                    --p;
                }
                break;

            case State::special_authority_slashes:
                // https://url.spec.whatwg.org/#special-authority-slashes-state
                // If c is "/" and remaining starts with "/", set state to special authority ignore
                // slashes state and increase pointer by 1. Otherwise, set state to special
                // authority ignore slashes state and decrease pointer by 1.
                state = State::special_authority_ignore_slashes;
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::special_authority_ignore_slashes:
                // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
                // If c is neither "/" nor "\", set state to authority state and decrease pointer
                // by 1.
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;

            case State::authority:
                // https://url.spec.whatwg.org/#authority-state
                // If c is "@": if atSignSeen is true, prepend "%40" to buffer; set atSignSeen to
                // true; for each code point in buffer, the first ":" sets passwordTokenSeen, and
                // every other code point is UTF-8 percent-encoded with the userinfo percent-encode
                // set and appended to url's password when passwordTokenSeen is true, else to url's
                // username; set buffer to the empty string. Otherwise, if c is the EOF code point,
                // "/", "?" or "#" (or "\" when url is special): if atSignSeen is true and buffer is
                // the empty string, return failure; decrease pointer by buffer's code point length
                // + 1, set buffer to the empty string and state to host state. Otherwise, append c
                // to buffer. NOTE: "%40" goes straight to the component that the earlier buffer
                // ended in, which is where prepending it to the buffer would put it.
                if (c == '@') {
                    if (at_sign_seen) {
                        (password_token_seen ? password : username) += "%40";
                    }
                    at_sign_seen = true;
                    for (char ch : buffer) {
                        if (ch == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        percent_encode_append(password_token_seen ? password : username,
                                              static_cast<unsigned char>(ch),
                                              PercentEncodeSet::userinfo);
                    }
                    buffer.clear();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) {
                        return fail("host is missing after credentials");
                    }
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case State::host:
                // https://url.spec.whatwg.org/#host-state
                // If c is ":" and insideBrackets is false: if buffer is the empty string, return
                // failure; let host be the result of host parsing buffer with url is not special;
                // if host is failure, return failure; set url's host to host, buffer to the empty
                // string and state to port state. Otherwise, if c is the EOF code point, "/", "?"
                // or "#" (or "\" when url is special): decrease pointer by 1; if url is special and
                // buffer is the empty string, return failure; host parse buffer as above, set url's
                // host, buffer to the empty string and state to path start state. Otherwise, "["
                // sets insideBrackets to true, "]" sets it to false, and c is appended to buffer.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) {
                        return fail("host is missing");
                    }
                    auto parsed = parse_host(buffer, !special);
                    if (!parsed) {
                        return fail(parsed.error());
                    }
                    host = std::move(*parsed);
                    buffer.clear();
                    state = State::port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special && c == '\\')) {
                    --p;
                    if (special && buffer.empty()) {
                        return fail("host is missing");
                    }
                    auto parsed = parse_host(buffer, !special);
                    if (!parsed) {
                        return fail(parsed.error());
                    }
                    host = std::move(*parsed);
                    buffer.clear();
                    state = State::path_start;
                } else {
                    if (c == '[') {
                        inside_brackets = true;
                    }
                    if (c == ']') {
                        inside_brackets = false;
                    }
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case State::port:
                // https://url.spec.whatwg.org/#port-state
                // If c is an ASCII digit, append c to buffer.
                // Otherwise, if c is the EOF code point, "/", "?" or "#" (or "\" when url is
                // special): if buffer is not the empty string, let port be its value in radix-10;
                // if port is greater than 2^16 - 1, return failure; set url's port to null if port
                // is url's scheme's default port, otherwise to port; set buffer to the empty
                // string. Set state to path start state and decrease pointer by 1. Otherwise,
                // return failure.
                if (is_ascii_digit(c)) {
                    buffer.push_back(static_cast<char>(c));
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special && c == '\\')) {
                    if (!buffer.empty()) {
                        std::uint32_t value = 0;
                        for (char digit : buffer) {
                            value = value * 10 + static_cast<std::uint32_t>(digit - '0');
                            if (value > 65535) {
                                return fail("port is out of range");
                            }
                        }
                        const auto number = static_cast<std::uint16_t>(value);
                        if (default_port(scheme) == number) {
                            port.reset();
                        } else {
                            port = number;
                        }
                        buffer.clear();
                    }
                    state = State::path_start;
                    --p;
                } else {
                    return fail("port has a code point that is not a digit");
                }
                break;

            case State::file:
                // https://url.spec.whatwg.org/#file-state
                // Set url's scheme to "file" and url's host to the empty string.
                // If c is "/" or "\", set state to file slash state.
                // Otherwise, if base is non-null and base's scheme is "file": set url's host, path
                // and query to base's; then if c is "?", set url's query to the empty string and
                // state to query state; if c is "#", set url's fragment to the empty string and
                // state to fragment state; otherwise, if c is not the EOF code point, set url's
                // query to null, shorten url's path unless the code point substring from pointer to
                // the end of input starts with a Windows drive letter (then set url's path to the
                // empty list), set state to path state and decrease pointer by 1. Otherwise, set
                // state to path state and decrease pointer by 1.
                scheme = "file";
                special = true;
                host = EmptyHost{};
                if (c == '/' || c == '\\') {
                    state = State::file_slash;
                } else if (base != nullptr && base->scheme() == "file") {
                    host = base->host_;
                    path = base->pathname_view();
                    copy_base_query();
                    if (c == '?') {
                        start_query();
                        state = State::query;
                    } else if (c == '#') {
                        start_fragment();
                        state = State::fragment;
                    } else if (c != kEof) {
                        has_query = false;
                        query.clear();
                        if (!starts_with_windows_drive_letter(
                                input.substr(static_cast<std::size_t>(p)))) {
                            shorten_path();
                        } else {
                            path.clear();
                        }
                        state = State::path;
                        --p;
                    }
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::file_slash:
                // https://url.spec.whatwg.org/#file-slash-state
                // If c is "/" or "\", set state to file host state.
                // Otherwise: if base is non-null and base's scheme is "file", set url's host to
                // base's host, and, if the code point substring from pointer to the end of input
                // does not start with a Windows drive letter and base's path[0] is a normalized
                // Windows drive letter, append base's path[0] to url's path. Set state to path
                // state and decrease pointer by 1.
                if (c == '/' || c == '\\') {
                    state = State::file_host;
                } else {
                    if (base != nullptr && base->scheme() == "file") {
                        host = base->host_;
                        const std::string_view base_path = base->pathname_view();
                        if (!starts_with_windows_drive_letter(
                                input.substr(static_cast<std::size_t>(p))) &&
                            first_segment_is_normalized_drive_letter(base_path)) {
                            path.append(base_path.substr(0, 3));
                        }
                    }
                    state = State::path;
                    --p;
                }
                break;

            case State::file_host:
                // https://url.spec.whatwg.org/#file-host-state
                // If c is the EOF code point, "/", "\", "?" or "#", decrease pointer by 1 and then:
                // if buffer is a Windows drive letter, set state to path state (the Windows drive
                // letter quirk: buffer is kept, and the path state uses it); otherwise, if buffer
                // is the empty string, set url's host to the empty string and state to path start
                // state; otherwise, let host be the result of host parsing buffer with url is not
                // special (failure returns failure), "localhost" becoming the empty string, set
                // url's host to host, buffer to the empty string and state to path start state.
                // Otherwise, append c to buffer.
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_windows_drive_letter(buffer)) {
                        // The drive letter quirk: buffer is kept and read by the path state.
                        state = State::path;
                    } else if (buffer.empty()) {
                        host = EmptyHost{};
                        state = State::path_start;
                    } else {
                        auto parsed = parse_host(buffer, !special);
                        if (!parsed) {
                            return fail(parsed.error());
                        }
                        if (const auto* domain = std::get_if<Domain>(&*parsed);
                            domain != nullptr && domain->name == "localhost") {
                            host = EmptyHost{};
                        } else {
                            host = std::move(*parsed);
                        }
                        buffer.clear();
                        state = State::path_start;
                    }
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case State::path_start:
                // https://url.spec.whatwg.org/#path-start-state
                // If url is special, set state to path state, and decrease pointer by 1 if c is
                // neither "/" nor "\". Otherwise, if c is "?", set url's query to the empty string
                // and state to query state. Otherwise, if c is "#", set url's fragment to the empty
                // string and state to fragment state. Otherwise, if c is not the EOF code point,
                // set state to path state, and decrease pointer by 1 if c is not "/".
                if (special) {
                    state = State::path;
                    if (c != '/' && c != '\\') {
                        --p;
                    }
                } else if (c == '?') {
                    start_query();
                    state = State::query;
                } else if (c == '#') {
                    start_fragment();
                    state = State::fragment;
                } else if (c != kEof) {
                    state = State::path;
                    if (c != '/') {
                        --p;
                    }
                }
                break;

            case State::path: {
                // https://url.spec.whatwg.org/#path-state
                // If c is the EOF code point or "/", or url is special and c is "\", or c is "?" or
                // "#" (this parser has no state override, with which these two would stay in the
                // path):
                //   if buffer is a double-dot URL path segment, shorten url's path, and append the
                //   empty string to url's path if c is not a slash; otherwise, if buffer is a
                //   single-dot URL path segment and c is not a slash, append the empty string to
                //   url's path; otherwise, if buffer is not a single-dot URL path segment, then if
                //   url's scheme is "file", url's path is empty and buffer is a Windows drive
                //   letter, replace the second code point in buffer with ":", and append buffer to
                //   url's path. Set buffer to the empty string. If c is "?", set url's query to the
                //   empty string and state to query state; if c is "#", set url's fragment to the
                //   empty string and state to fragment state.
                // Otherwise, UTF-8 percent-encode c using the path percent-encode set and append
                // the result to buffer. OPTIMIZATION: the second branch takes the whole run of
                // bytes up to the next stop at once.
                const bool slash = c == '/' || (special && c == '\\');
                if (c == kEof || slash || c == '?' || c == '#') {
                    if (is_double_dot_segment(buffer)) {
                        shorten_path();
                        if (!slash) {
                            path.push_back('/');
                        }
                    } else if (is_single_dot_segment(buffer)) {
                        if (!slash) {
                            path.push_back('/');
                        }
                    } else {
                        if (scheme == "file" && path.empty() && is_windows_drive_letter(buffer)) {
                            buffer[1] = ':';
                        }
                        path.push_back('/');
                        path.append(buffer);
                    }
                    buffer.clear();
                    if (c == '?') {
                        start_query();
                        state = State::query;
                    } else if (c == '#') {
                        start_fragment();
                        state = State::fragment;
                    }
                } else {
                    const auto end = run_end(p, [special](char ch) {
                        return ch == '/' || ch == '?' || ch == '#' || (special && ch == '\\');
                    });
                    percent_encode_append(buffer, run(p, end), PercentEncodeSet::path);
                    p = end - 1;
                }
                break;
            }

            case State::opaque_path:
                // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
                // If c is "?", set url's query to the empty string and state to query state.
                // Otherwise, if c is "#", set url's fragment to the empty string and state to
                // fragment state. Otherwise, if c is U+0020 SPACE: if remaining starts with "?" or
                // "#", append "%20" to url's path, otherwise append U+0020 SPACE to url's path.
                // Otherwise, if c is not the EOF code point, UTF-8 percent-encode c using the C0
                // control percent-encode set and append the result to url's path. OPTIMIZATION: the
                // last branch takes the whole run of bytes up to the next stop at once.
                if (c == '?') {
                    start_query();
                    state = State::query;
                } else if (c == '#') {
                    start_fragment();
                    state = State::fragment;
                } else if (c == ' ') {
                    const int next = at(p + 1);
                    path.append(next == '?' || next == '#' ? "%20" : " ");
                } else if (c != kEof) {
                    const auto end =
                        run_end(p, [](char ch) { return ch == '?' || ch == '#' || ch == ' '; });
                    percent_encode_append(path, run(p, end), PercentEncodeSet::c0_control);
                    p = end - 1;
                }
                break;

            case State::query:
                // https://url.spec.whatwg.org/#query-state
                // If c is "#" or the EOF code point: percent-encode buffer with the special-query
                // percent-encode set if url is special, otherwise the query percent-encode set, and
                // append the result to url's query; set buffer to the empty string; if c is "#",
                // set url's fragment to the empty string and state to fragment state. Otherwise, if
                // c is not the EOF code point, append c to buffer. OPTIMIZATION: the encoding is
                // UTF-8 here, so the run up to "#" is percent-encoded straight into url's query,
                // without the buffer.
                if (c == '#') {
                    start_fragment();
                    state = State::fragment;
                } else if (c != kEof) {
                    const auto end = run_end(p, [](char ch) { return ch == '#'; });
                    percent_encode_append(
                        query, run(p, end),
                        special ? PercentEncodeSet::special_query : PercentEncodeSet::query);
                    p = end - 1;
                }
                break;

            case State::fragment:
                // https://url.spec.whatwg.org/#fragment-state
                // If c is not the EOF code point, UTF-8 percent-encode c using the fragment
                // percent-encode set and append the result to url's fragment. OPTIMIZATION: the
                // rest of the input is the fragment, so it is taken at once.
                if (c != kEof) {
                    percent_encode_append(fragment, run(p, n), PercentEncodeSet::fragment);
                    p = n - 1;
                }
                break;
        }
        if (p >= n) {
            break;
        }
    }

    // https://url.spec.whatwg.org/#concept-url-serializer
    // The scheme and ":"; if url's host is non-null, "//", the username, ":" and the password if
    // the password is not empty, "@" if either is not empty, the serialized host, and ":" and
    // the port if the port is non-null; if url's host is null, url does not have an opaque path,
    // its path's size is greater than 1 and path[0] is the empty string, "/."; then the
    // serialized path, "?" and the query if it is non-null, and "#" and the fragment if it is
    // non-null. The offset of each component is recorded as it lands.
    Url url;
    std::string& href = url.href_;
    href.clear();
    std::size_t host_size = 0;
    if (host) {
        if (const auto* d = std::get_if<Domain>(&*host)) {
            host_size = d->name.size();
        } else if (const auto* o = std::get_if<OpaqueHost>(&*host)) {
            host_size = o->text.size();
        } else {
            host_size = 41;  // "[1111:2222:3333:4444:5555:6666:7777:8888]"
        }
    }
    href.reserve(scheme.size() + 3 + username.size() + password.size() + 2 + host_size + 6 + 2 +
                 path.size() + 1 + query.size() + 1 + fragment.size());
    href.append(scheme);
    url.scheme_end_ = href.size();
    href.push_back(':');
    if (host) {
        href.append("//");
        url.username_begin_ = href.size();
        href.append(username);
        url.username_end_ = href.size();
        if (!password.empty()) {
            href.push_back(':');
        }
        url.password_begin_ = href.size();
        href.append(password);
        url.password_end_ = href.size();
        if (!username.empty() || !password.empty()) {
            href.push_back('@');
        }
        url.host_begin_ = href.size();
        append_serialized_host(href, *host);
        url.host_end_ = href.size();
        if (port) {
            href.push_back(':');
            href.append(std::to_string(*port));
        }
    } else {
        url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ =
            url.host_begin_ = url.host_end_ = href.size();
        if (!opaque_path && path.size() >= 2 && path[0] == '/' && path[1] == '/') {
            href.append("/.");
        }
    }
    url.path_begin_ = href.size();
    href.append(path);
    url.path_end_ = href.size();
    url.query_begin_ = Url::npos;
    url.fragment_begin_ = Url::npos;
    if (has_query) {
        url.query_begin_ = href.size();
        href.push_back('?');
        href.append(query);
    }
    if (has_fragment) {
        url.fragment_begin_ = href.size();
        href.push_back('#');
        href.append(fragment);
    }
    url.host_ = std::move(host);
    url.port_ = port;
    url.special_ = special;
    url.opaque_path_ = opaque_path;
    return url;
}

}  // namespace fendrel::base
