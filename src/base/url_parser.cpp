// The basic URL parser of the URL Standard (https://url.spec.whatwg.org/#concept-basic-url-parser),
// without state override. Each state below is the standard's, in its order; the input is worked
// through as UTF-8 bytes (the code points that steer the machine are all ASCII, and UTF-8
// percent-encoding a code point is percent-encoding each of its bytes).
//
// Allocation: the components are collected in per-thread scratch strings that keep their
// capacity, then written once into the URL's single href string. A parse allocates that string
// and, for a domain or opaque host longer than the small-string buffer, the host record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

bool is_ascii_alpha(int c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
char to_lower(int c) {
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
    while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80)
        ++i;
    if (i == in.size())
        return false;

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
                if (b == 0xE0)
                    lower = 0xA0;
                if (b == 0xED)
                    upper = 0x9F;
                needed = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0)
                    lower = 0x90;
                if (b == 0xF4)
                    upper = 0x8F;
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
};

Result<Url> Url::parse(std::string_view input, const Url* base) {
    return UrlBuilder::parse(input, base);
}

Result<Url> UrlBuilder::parse(std::string_view raw, const Url* base) {
    Scratch s;
    auto fail = [](std::string_view why) -> Result<Url> {
        return std::unexpected(Error(std::string(why)));
    };

    // Input as scalar values: ill-formed UTF-8 read as U+FFFD.
    std::string_view input = raw;
    if (replace_ill_formed_utf8(input, s.decoded))
        input = s.decoded;
    // Leading and trailing C0 control or space removed; then every ASCII tab or newline.
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
        input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20)
        input.remove_suffix(1);
    auto is_tab_or_newline = [](char ch) { return ch == '\t' || ch == '\n' || ch == '\r'; };
    if (std::any_of(input.begin(), input.end(), is_tab_or_newline)) {
        s.cleaned.reserve(input.size());
        for (char ch : input) {
            if (!is_tab_or_newline(ch))
                s.cleaned.push_back(ch);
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

    auto shorten_path = [&] {
        if (scheme == "file" && path.size() == 3 &&
            first_segment_is_normalized_drive_letter(path)) {
            return;
        }
        const auto slash = path.rfind('/');
        if (slash != std::string::npos)
            path.resize(slash);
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
        while (from < n && !is_stop(input[static_cast<std::size_t>(from)]))
            ++from;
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
                if (is_ascii_alpha(c)) {
                    buffer.push_back(to_lower(c));
                    state = State::scheme;
                } else {
                    state = State::no_scheme;
                    --p;
                }
                break;

            case State::scheme:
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
                if (base == nullptr)
                    return fail("relative URL without a base");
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
                if (c == '/' && at(p + 1) == '/') {
                    state = State::special_authority_ignore_slashes;
                    ++p;
                } else {
                    state = State::relative;
                    --p;
                }
                break;

            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;

            case State::relative:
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
                state = State::special_authority_ignore_slashes;
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;

            case State::authority:
                if (c == '@') {
                    if (at_sign_seen)
                        (password_token_seen ? password : username) += "%40";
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
                    if (at_sign_seen && buffer.empty())
                        return fail("host is missing after credentials");
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case State::host:
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty())
                        return fail("host is missing");
                    auto parsed = parse_host(buffer, !special);
                    if (!parsed)
                        return fail(parsed.error());
                    host = std::move(*parsed);
                    buffer.clear();
                    state = State::port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special && c == '\\')) {
                    --p;
                    if (special && buffer.empty())
                        return fail("host is missing");
                    auto parsed = parse_host(buffer, !special);
                    if (!parsed)
                        return fail(parsed.error());
                    host = std::move(*parsed);
                    buffer.clear();
                    state = State::path_start;
                } else {
                    if (c == '[')
                        inside_brackets = true;
                    if (c == ']')
                        inside_brackets = false;
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case State::port:
                if (is_ascii_digit(c)) {
                    buffer.push_back(static_cast<char>(c));
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (special && c == '\\')) {
                    if (!buffer.empty()) {
                        std::uint32_t value = 0;
                        for (char digit : buffer) {
                            value = value * 10 + static_cast<std::uint32_t>(digit - '0');
                            if (value > 65535)
                                return fail("port is out of range");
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
                        if (!parsed)
                            return fail(parsed.error());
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
                if (special) {
                    state = State::path;
                    if (c != '/' && c != '\\')
                        --p;
                } else if (c == '?') {
                    start_query();
                    state = State::query;
                } else if (c == '#') {
                    start_fragment();
                    state = State::fragment;
                } else if (c != kEof) {
                    state = State::path;
                    if (c != '/')
                        --p;
                }
                break;

            case State::path: {
                const bool slash = c == '/' || (special && c == '\\');
                if (c == kEof || slash || c == '?' || c == '#') {
                    if (is_double_dot_segment(buffer)) {
                        shorten_path();
                        if (!slash)
                            path.push_back('/');
                    } else if (is_single_dot_segment(buffer)) {
                        if (!slash)
                            path.push_back('/');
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
                if (c != kEof) {
                    percent_encode_append(fragment, run(p, n), PercentEncodeSet::fragment);
                    p = n - 1;
                }
                break;
        }
        if (p >= n)
            break;
    }

    // The URL serializer, recording where each component lands.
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
        if (!password.empty())
            href.push_back(':');
        url.password_begin_ = href.size();
        href.append(password);
        url.password_end_ = href.size();
        if (!username.empty() || !password.empty())
            href.push_back('@');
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
        if (!opaque_path && path.size() >= 2 && path[0] == '/' && path[1] == '/')
            href.append("/.");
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
