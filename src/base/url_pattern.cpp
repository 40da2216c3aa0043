/*
 * Compiles a URL pattern into eight component matchers and runs them against a URL, a string or a
 * set of components. Both compile overloads end in the one taking a UrlPatternInit: it checks the
 * text, fills the gaps, then compiles the components in order, and the pathname step depends on
 * the protocol already being compiled. Both exec overloads that can fail reduce their input to
 * plain component strings for match, which needs every component to succeed. Their results have
 * three outcomes: an error for a construct that is not supported, an empty optional for no match,
 * and a filled one for a match. The test overloads reduce that to a bool and pass the error on.
 */
#include "base/url_pattern.hpp"

#include "base/url_pattern_canonicalize.hpp"
#include "base/url_pattern_constructor_string.hpp"
#include "base/url_pattern_init.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace fendrel::base {
namespace {

using namespace url_pattern_detail;

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6_address(std::string_view input) {
    // 1. Fewer than two code points: no.
    if (input.size() < 2) {
        // The size counts bytes, not code points. A single non-ASCII character can therefore get
        // past this check, but its bytes are all 0x80 or above and equal none of the ASCII
        // characters compared below, so the answer is still no.
        return false;
    }
    // 2-6. "[", or "[" right after "{" or "\".
    return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// An absent field passes, since there is nothing to check. The second argument names the field at
// the start of the error message.
Result<void> require_utf8(const std::optional<std::string>& text, std::string_view what) {
    if (text && !is_valid_utf8(*text)) {
        return std::unexpected(invalid_pattern(std::string(what) + " is not valid UTF-8"));
    }
    return {};
}

// Ill-formed UTF-8 in matched text reads as U+FFFD, as the URL parser reads it.
std::string scalar_value_string(std::string_view text) {
    std::string result;
    // Only a first estimate: each ill-formed byte grows from one byte to three, so the result can
    // be longer than the input.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCodePoint cp = decode_utf8_at(text, i);
        // A U+FFFD that is really in the text takes three bytes, so the value together with a
        // length of 1 marks a byte that could not be decoded. For example "a", 0xFF, "b" goes from
        // three bytes to five, while a genuine U+FFFD is copied unchanged by the other branch.
        if (cp.value == 0xFFFD && cp.length == 1) {
            result += "\xEF\xBF\xBD";
        } else {
            result.append(text, i, cp.length);
        }
        // The loop ends only because the decoded length is at least 1, for ill-formed bytes too.
        i += cp.length;
    }
    return result;
}

// An absent field stays absent instead of becoming empty, because init processing treats "not
// given" and "given as empty" differently.
std::optional<std::string> to_scalar_values(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return scalar_value_string(*text);
}

// https://urlpattern.spec.whatwg.org/#create-a-component-match-result
UrlPatternComponentResult make_component_match_result(const Component& component, std::string input,
                                                      const ComponentMatcher::Groups& groups) {
    UrlPatternComponentResult result;
    result.input = std::move(input);
    // Names and groups are paired by position, so group_name_list needs at least as many entries
    // as there are groups; the index is not checked.
    for (std::size_t index = 0; index < groups.size(); ++index) {
        result.groups.emplace(component.group_name_list[index], groups[index]);
    }
    return result;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#url-pattern-create (for a constructor string)
Result<UrlPattern> UrlPattern::compile(std::string_view pattern,
                                       std::optional<std::string_view> base_url,
                                       UrlPatternOptions options) {
    if (!is_valid_utf8(pattern)) {
        return std::unexpected(invalid_pattern("not valid UTF-8"));
    }
    // 2.1. Let init be the result of running parse a constructor string given input.
    auto init = parse_constructor_string(pattern);
    if (!init) {
        return std::unexpected(init.error());
    }
    // 2.2. A relative constructor string needs a base URL.
    if (!base_url && !init->protocol) {
        // An unset protocol is what marks the pattern as relative. A protocol that is set but
        // empty passes this test.
        return std::unexpected(invalid_pattern("a relative pattern needs a base URL"));
    }
    // 2.3. Set init["baseURL"] to baseURL.
    if (base_url) {
        // The init owns its strings, so the view is copied. Its UTF-8 is checked by the overload
        // called below, along with the other fields.
        init->base_url = std::string(*base_url);
    }
    return compile(*init, options);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create
Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init, UrlPatternOptions options) {
    // The list holds pointers, so no field is copied. The first entry spells out std::pair to fix
    // the element type, which lets the others be plain braces.
    for (const auto& [field, what] : {std::pair{&init.protocol, "protocol"},
                                      {&init.username, "username"},
                                      {&init.password, "password"},
                                      {&init.hostname, "hostname"},
                                      {&init.port, "port"},
                                      {&init.pathname, "pathname"},
                                      {&init.search, "search"},
                                      {&init.hash, "hash"},
                                      {&init.base_url, "base URL"}}) {
        if (auto r = require_utf8(*field, what); !r) {
            return std::unexpected(r.error());
        }
    }
    // 4. Let processedInit be the result of process a URLPatternInit for a pattern.
    auto processed = process_url_pattern_init(init, InitType::pattern);
    if (!processed) {
        return std::unexpected(processed.error());
    }
    // 5. A component neither given nor inherited matches anything.
    for (std::optional<std::string>* field :
         {&processed->protocol, &processed->username, &processed->password, &processed->hostname,
          &processed->port, &processed->pathname, &processed->search, &processed->hash}) {
        // Only an unset field becomes the wildcard. One given as "" stays empty and so matches
        // only an empty component. After this loop all eight fields hold a value, which the
        // dereferences below rely on.
        if (!*field) {
            *field = "*";
        }
    }
    // 6. A special scheme's default port is the empty port.
    if (is_special_scheme(*processed->protocol)) {
        // With protocol "https" and port "443" the port becomes "", because a parsed URL reports
        // its default port as empty and a literal "443" would never match it. The comparison is on
        // exact text, so a port pattern such as "44*" is left alone. A special scheme without a
        // default port, such as "file", also changes nothing.
        const std::optional<std::uint16_t> port = default_port(*processed->protocol);
        if (port && *processed->port == std::to_string(*port)) {
            processed->port = "";
        }
    }

    // Filled one component at a time and returned only when all eight have compiled; an early
    // return discards the partial pattern.
    UrlPattern url_pattern;
    // The component is assigned only after its compilation succeeds, so a failure leaves it
    // untouched and hands back the error.
    const auto compile_into = [](Component& component, const std::string& input,
                                 const EncodingCallback& callback,
                                 const PatternOptions& pattern_options) -> Result<void> {
        auto compiled = compile_component(input, callback, pattern_options);
        if (!compiled) {
            return std::unexpected(compiled.error());
        }
        component = std::move(*compiled);
        return {};
    };
    // 8-10. Protocol, username and password, with the default options.
    if (auto r = compile_into(url_pattern.protocol_, *processed->protocol, canonicalize_protocol,
                              default_options());
        !r) {
        return std::unexpected(r.error());
    }
    if (auto r = compile_into(url_pattern.username_, *processed->username, canonicalize_username,
                              default_options());
        !r) {
        return std::unexpected(r.error());
    }
    if (auto r = compile_into(url_pattern.password_, *processed->password, canonicalize_password,
                              default_options());
        !r) {
        return std::unexpected(r.error());
    }
    // 11-12. The hostname, as an IPv6 address or as a domain, with the hostname options.
    const EncodingCallback hostname_callback =
        hostname_pattern_is_ipv6_address(*processed->hostname)
            ? EncodingCallback(canonicalize_ipv6_hostname)
            : EncodingCallback(canonicalize_hostname);
    // The choice of callback looks at the raw pattern text: "[::1]" and "{[::1]}" take the IPv6
    // one, "*.example.com" the domain one.
    if (auto r = compile_into(url_pattern.hostname_, *processed->hostname, hostname_callback,
                              hostname_options());
        !r) {
        return std::unexpected(r.error());
    }
    // 13. The port, with the default options.
    const EncodingCallback port_callback = [](std::string_view value) {
        // Only the port text is passed on. The protocol plays no part here, as the default port
        // was already turned into the empty one in step 6.
        return canonicalize_port(value);
    };
    if (auto r =
            compile_into(url_pattern.port_, *processed->port, port_callback, default_options());
        !r) {
        return std::unexpected(r.error());
    }
    // 14. Let compileOptions be the default options with ignoreCase.
    PatternOptions compile_options = default_options();
    // ignore_case reaches only the pathname, search and hash. The components compiled above take
    // their options unmodified, whatever the caller asked for.
    compile_options.ignore_case = options.ignore_case;
    // 15-16. The pathname: hierarchical for a special scheme, else opaque.
    if (protocol_component_matches_special_scheme(url_pattern.protocol_)) {
        // This asks the compiled protocol matcher, not the text, so the protocol must be compiled
        // first. A protocol pattern such as "http{s}?" or "*" can match a special scheme without
        // being the name of one, and then gets the hierarchical pathname too.
        PatternOptions path_compile_options = pathname_options();
        path_compile_options.ignore_case = options.ignore_case;
        if (auto r = compile_into(url_pattern.pathname_, *processed->pathname,
                                  canonicalize_pathname, path_compile_options);
            !r) {
            return std::unexpected(r.error());
        }
    } else if (auto r = compile_into(url_pattern.pathname_, *processed->pathname,
                                     canonicalize_opaque_pathname, compile_options);
               !r) {
        return std::unexpected(r.error());
    }
    // 17-18. Search and hash.
    if (auto r = compile_into(url_pattern.search_, *processed->search, canonicalize_search,
                              compile_options);
        !r) {
        return std::unexpected(r.error());
    }
    if (auto r =
            compile_into(url_pattern.hash_, *processed->hash, canonicalize_hash, compile_options);
        !r) {
        return std::unexpected(r.error());
    }
    // 19. Return urlPattern.
    return url_pattern;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match (steps 5 onwards)
std::optional<UrlPatternResult> UrlPattern::match(const ComponentInputs& inputs) const {
    // 5-12. Every component must match.
    const auto protocol = protocol_.matcher.match(inputs.protocol);
    // The first component that fails ends the match. The groups of those that succeed are kept in
    // locals, because the result is built only once all eight have matched.
    if (!protocol) {
        return std::nullopt;
    }
    const auto username = username_.matcher.match(inputs.username);
    if (!username) {
        return std::nullopt;
    }
    const auto password = password_.matcher.match(inputs.password);
    if (!password) {
        return std::nullopt;
    }
    const auto hostname = hostname_.matcher.match(inputs.hostname);
    if (!hostname) {
        return std::nullopt;
    }
    const auto port = port_.matcher.match(inputs.port);
    if (!port) {
        return std::nullopt;
    }
    const auto pathname = pathname_.matcher.match(inputs.pathname);
    if (!pathname) {
        return std::nullopt;
    }
    const auto search = search_.matcher.match(inputs.search);
    if (!search) {
        return std::nullopt;
    }
    const auto hash = hash_.matcher.match(inputs.hash);
    if (!hash) {
        return std::nullopt;
    }
    // 13-22. The result of each component.
    UrlPatternResult result;
    // Each call must take the component, input and groups of the same part of the URL, since the
    // group names come from the component. The inputs are const, so the text is copied into the
    // result.
    result.protocol = make_component_match_result(protocol_, inputs.protocol, *protocol);
    result.username = make_component_match_result(username_, inputs.username, *username);
    result.password = make_component_match_result(password_, inputs.password, *password);
    result.hostname = make_component_match_result(hostname_, inputs.hostname, *hostname);
    result.port = make_component_match_result(port_, inputs.port, *port);
    result.pathname = make_component_match_result(pathname_, inputs.pathname, *pathname);
    result.search = make_component_match_result(search_, inputs.search, *search);
    result.hash = make_component_match_result(hash_, inputs.hash, *hash);
    return result;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match (for a URL)
std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
    // 4.4. The components of the URL, serialised.
    return match(ComponentInputs{
        std::string(url.scheme()),
        url.username(),
        url.password(),
        url.hostname(),
        url.port(),
        url.pathname(),
        std::string(url.query_view().value_or(std::string_view())),
        std::string(url.fragment_view().value_or(std::string_view())),
    });
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match (for a string and a base URL string)
Result<std::optional<UrlPatternResult>> UrlPattern::exec(
    std::string_view input, std::optional<std::string_view> base_url) const {
    const auto unsupported_or_no_match =
        [](const Error& error) -> Result<std::optional<UrlPatternResult>> {
        // The error is recognised by its message text, so this depends on the parser returning
        // kUrlIdnaUnsupported unchanged. Such a URL might have matched, so it is reported as an
        // error instead of as no match.
        if (error.message() == kUrlIdnaUnsupported) {
            return std::unexpected(unsupported_construct("internationalised domain name"));
        }
        // This is a successful Result holding an empty optional, not an error.
        return std::nullopt;
    };
    // 4.2.1-2. Parse the base URL; one that fails to parse matches nothing.
    std::optional<Url> base;
    // The base is parsed first, so a bad base gives no match even when the input is an absolute
    // URL that needs none.
    if (base_url) {
        auto parsed = Url::parse(*base_url);
        if (!parsed) {
            return unsupported_or_no_match(parsed.error());
        }
        // Stored outside this block because its address is passed to the next parse. With no base
        // given, that parse gets a null pointer.
        base = std::move(*parsed);
    }
    // 4.2.3. Parse input against it; a failure matches nothing.
    auto url = Url::parse(input, base ? &*base : nullptr);
    if (!url) {
        return unsupported_or_no_match(url.error());
    }
    // The Url overload cannot fail; its optional, empty or filled, becomes the value of the
    // Result. An absent query or fragment is matched there as empty text.
    return exec(*url);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match (for a URLPatternInit)
Result<std::optional<UrlPatternResult>> UrlPattern::exec(const UrlPatternInit& input) const {
    // Ill-formed UTF-8 is replaced here, whereas compile rejects it in a pattern: this is text to
    // be matched, and a bad byte need not stop that.
    UrlPatternInit clean{to_scalar_values(input.protocol), to_scalar_values(input.username),
                         to_scalar_values(input.password), to_scalar_values(input.hostname),
                         to_scalar_values(input.port),     to_scalar_values(input.pathname),
                         to_scalar_values(input.search),   to_scalar_values(input.hash),
                         to_scalar_values(input.base_url)};
    // 3.2. Process the init as a URL, every component starting empty; a failure matches nothing.
    const UrlPatternInit empty{"", "", "", "", "", "", "", "", std::nullopt};
    auto processed = process_url_pattern_init(clean, InitType::url, empty);
    if (!processed) {
        // The same split as for strings: an unsupported construct is an error, any other failure
        // is no match.
        if (is_url_pattern_unsupported(processed.error())) {
            return std::unexpected(processed.error());
        }
        return std::nullopt;
    }
    // The dereferences rely on the empty defaults passed above, which give every component a
    // value. An input with only a pathname is thus matched with an empty protocol and hostname,
    // which "*" accepts and "https" does not.
    return match(ComponentInputs{*processed->protocol, *processed->username, *processed->password,
                                 *processed->hostname, *processed->port, *processed->pathname,
                                 *processed->search, *processed->hash});
}

Result<bool> UrlPattern::test(std::string_view input,
                              std::optional<std::string_view> base_url) const {
    auto result = exec(input, base_url);
    if (!result) {
        return std::unexpected(result.error());
    }
    // The arrow reaches the optional inside the Result. Asking the Result itself would give true
    // even when nothing matched.
    return result->has_value();
}

// False means no match, including input that could not be processed as a URL; only an unsupported
// construct comes back as an error.
Result<bool> UrlPattern::test(const UrlPatternInit& input) const {
    auto result = exec(input);
    if (!result) {
        return std::unexpected(result.error());
    }
    return result->has_value();
}

}  // namespace fendrel::base
