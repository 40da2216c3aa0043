#pragma once

// The URL record, parser and serialiser of the WHATWG URL Standard (https://url.spec.whatwg.org/).
//
// Left out on purpose: the state override (setters), and UTS #46 / Punycode in "domain to ASCII".
// An ASCII domain is lower-cased and checked for forbidden domain code points as the standard
// says; a domain with a non-ASCII code point (after percent-decoding), or with a label that starts
// with "xn--" in any case, makes the parse fail (message: see kUrlIdnaUnsupported).
//
// A parsed URL keeps its serialisation (href) in one string with the offsets of its components,
// plus the host record and port: the getters are cheap substrings.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.hpp"

namespace fendrel::base {

struct Ipv4Address {
    std::uint32_t value = 0;
    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

struct Ipv6Address {
    std::array<std::uint16_t, 8> pieces{};
    friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

// An ASCII, lower-case domain (no IDNA here: see above).
struct Domain {
    std::string name;
    friend bool operator==(const Domain&, const Domain&) = default;
};

// The host of a non-special URL that is not an IPv6 address: percent-encoded, never empty.
struct OpaqueHost {
    std::string text;
    friend bool operator==(const OpaqueHost&, const OpaqueHost&) = default;
};

// The empty host ("file:///x", "sc://", "file://localhost/x").
struct EmptyHost {
    friend bool operator==(const EmptyHost&, const EmptyHost&) = default;
};

using Host = std::variant<Domain, Ipv4Address, Ipv6Address, OpaqueHost, EmptyHost>;

// The host serializer: dotted decimal, "[compressed IPv6]", or the text itself.
std::string serialize_host(const Host& host);

// 80 for http and ws, 443 for https and wss, 21 for ftp; none for anything else (file too).
std::optional<std::uint16_t> default_port(std::string_view scheme);

// ftp, file, http, https, ws, wss (the scheme as stored: lower-case, without ':').
bool is_special_scheme(std::string_view scheme);

// The message of the parse failure for a domain that needs UTS #46 / Punycode.
inline constexpr std::string_view kUrlIdnaUnsupported =
    "domain to ASCII: non-ASCII or \"xn--\" domains are not supported";

class Url {
  public:
    // "about:blank", so that a Url can be a default-constructed member.
    Url();

    // The basic URL parser (without state override). Input is taken as UTF-8; ill-formed
    // sequences are read as U+FFFD. The error message names the reason for a failure.
    static Result<Url> parse(std::string_view input, const Url* base = nullptr);

    // OPTIMIZATION: for an input of the common shape (see the parser), the pathname that parse
    // would give, as a view of the input (or "/"), without building the URL; nullopt for any
    // other input, which parse must then read.
    static std::optional<std::string_view> common_shape_pathname(std::string_view input);

    // The getters of the URL Standard's URL class.
    std::string href() const { return href_; }
    std::string protocol() const;  // scheme + ":"
    std::string username() const;
    std::string password() const;
    std::string host() const;      // host[:port], "" when the host is null
    std::string hostname() const;  // "" when the host is null
    std::string port() const;      // "" when the port is null
    std::string pathname() const;
    std::string search() const;  // "" when the query is null or empty, else "?" + query
    std::string hash() const;    // "" when the fragment is null or empty, else "#" + fragment
    std::string origin() const;  // serialised origin; "null" when opaque

    // Record access.
    const std::string& href_ref() const { return href_; }
    std::string_view scheme() const;  // lower-case, without ":"
    const std::optional<Host>& host_record() const { return host_; }
    std::optional<std::uint16_t> port_number() const { return port_; }
    bool is_special() const { return special_; }
    bool has_opaque_path() const { return opaque_path_; }
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;
    bool has_credentials() const {
        return username_end_ > username_begin_ || password_end_ > password_begin_;
    }

    // Views of the same components, without copying.
    std::string_view username_view() const;
    std::string_view password_view() const;
    std::string_view hostname_view() const;
    std::string_view pathname_view() const;
    std::optional<std::string_view> query_view() const;
    std::optional<std::string_view> fragment_view() const;

    friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

  private:
    friend class UrlBuilder;

    // An empty record for the parser to fill: no "about:blank" to write and then replace.
    struct Unfilled {};
    explicit Url(Unfilled) {}

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::string href_;
    // Offsets into href_. The scheme is [0, scheme_end_) and href_[scheme_end_] == ':'.
    std::size_t scheme_end_ = 0;
    std::size_t username_begin_ = 0, username_end_ = 0;
    std::size_t password_begin_ = 0, password_end_ = 0;
    std::size_t host_begin_ = 0, host_end_ = 0;  // serialised host; empty range when null
    std::size_t path_begin_ = 0, path_end_ = 0;  // after a "/." prefix, if any
    std::size_t query_begin_ = npos;             // index of '?', npos when the query is null
    std::size_t fragment_begin_ = npos;          // index of '#', npos when the fragment is null
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    bool special_ = false;
    bool opaque_path_ = false;
};

// True when base has no opaque path and target has the same scheme, host and port (ports as
// parsed, so an explicit default port equals none: "http://a:80" and "http://a" agree).
bool has_relative_reference(const Url& base, const Url& target);

}  // namespace fendrel::base
