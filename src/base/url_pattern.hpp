#pragma once

// URL patterns (https://urlpattern.spec.whatwg.org/): "https://*.example.com/:path*" and the
// like, compiled once and matched against many URLs.
//
// Supported: fixed text, named groups (":name"), wildcards ("*"), the "?", "+" and "*"
// modifiers and "{...}" groups, in every component, from a constructor string or an init
// record with a base URL, and ignoreCase. A regular-expression group is supported only where it
// spells one of the two wildcards ("(.*)", or "([^\/]+?)" in a path); any other, a group name
// with a code point unassigned in this build's Unicode data, and a domain needing IDNA are
// refused when compiling, with an error whose message starts with kUrlPatternUnsupported: a
// pattern is never matched wrongly.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/url.hpp"
#include "base/url_pattern_component.hpp"
#include "base/url_pattern_error.hpp"

namespace fendrel::base {

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
        base_url;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternoptions
struct UrlPatternOptions {
    bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult
struct UrlPatternComponentResult {
    std::string input;
    // Group name -> matched text; nullopt for a group that took no part in the match (an
    // optional group that was skipped). Unnamed groups are numbered from "0".
    std::map<std::string, std::optional<std::string>> groups;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct UrlPatternResult {
    UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

class UrlPattern {
  public:
    // https://urlpattern.spec.whatwg.org/#dom-urlpattern-urlpattern
    // A constructor string such as "https://*.example.com/:path*"; relative strings need a base.
    static Result<UrlPattern> compile(std::string_view pattern,
                                      std::optional<std::string_view> base_url = std::nullopt,
                                      UrlPatternOptions options = {});
    static Result<UrlPattern> compile(const UrlPatternInit& init, UrlPatternOptions options = {});

    // https://urlpattern.spec.whatwg.org/#dom-urlpattern-test
    bool test(const Url& url) const { return exec(url).has_value(); }
    // https://urlpattern.spec.whatwg.org/#dom-urlpattern-exec
    std::optional<UrlPatternResult> exec(const Url& url) const;

    // Matching text or an init record, as the standard's test() and exec() do: input that is no
    // valid URL does not match. Fails (unsupported) only for input this implementation cannot
    // canonicalise (a domain needing IDNA), rather than answer wrongly.
    Result<std::optional<UrlPatternResult>> exec(
        std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
    Result<std::optional<UrlPatternResult>> exec(const UrlPatternInit& input) const;
    Result<bool> test(std::string_view input,
                      std::optional<std::string_view> base_url = std::nullopt) const;
    Result<bool> test(const UrlPatternInit& input) const;

    // The normalised pattern string of each component.
    const std::string& protocol() const { return protocol_.pattern_string; }
    const std::string& username() const { return username_.pattern_string; }
    const std::string& password() const { return password_.pattern_string; }
    const std::string& hostname() const { return hostname_.pattern_string; }
    const std::string& port() const { return port_.pattern_string; }
    const std::string& pathname() const { return pathname_.pattern_string; }
    const std::string& search() const { return search_.pattern_string; }
    const std::string& hash() const { return hash_.pattern_string; }

  private:
    struct ComponentInputs {
        std::string protocol, username, password, hostname, port, pathname, search, hash;
    };

    UrlPattern() = default;
    std::optional<UrlPatternResult> match(const ComponentInputs& inputs) const;

    url_pattern_detail::Component protocol_, username_, password_, hostname_, port_, pathname_,
        search_, hash_;
};

}  // namespace fendrel::base
