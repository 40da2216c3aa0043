// URL patterns, compiled from a constructor string or an init record and matched against a URL
// text or init record. A compiled pattern compiles again, from its own component pattern strings,
// to the same pattern; test() and exec() agree, over a parsed URL and over its text; a match's
// inputs are the URL's components and its groups parts of them; and a pattern that matches
// case-sensitively also matches when it ignores case.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.hpp"
#include "base/url_pattern.hpp"
#include "support/check.hpp"
#include "support/framing.hpp"

namespace fendrel::fuzz {
namespace {

using base::UrlPattern;
using base::UrlPatternInit;

// An init record written as a JSON object of strings; none when the text is not one.
std::optional<UrlPatternInit> read_init(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    UrlPatternInit init;
    const std::pair<const char*, std::optional<std::string> UrlPatternInit::*> members[] = {
        {"protocol", &UrlPatternInit::protocol}, {"username", &UrlPatternInit::username},
        {"password", &UrlPatternInit::password}, {"hostname", &UrlPatternInit::hostname},
        {"port", &UrlPatternInit::port},         {"pathname", &UrlPatternInit::pathname},
        {"search", &UrlPatternInit::search},     {"hash", &UrlPatternInit::hash},
        {"baseURL", &UrlPatternInit::base_url}};
    for (const auto& [name, member] : members) {
        const auto found = json.find(name);
        if (found == json.end()) {
            continue;
        }
        if (!found->is_string()) {
            return std::nullopt;
        }
        init.*member = found->get<std::string>();
    }
    return init;
}

std::string describe(const UrlPattern& pattern) {
    return pattern.protocol() + " | " + pattern.username() + " | " + pattern.password() + " | " +
           pattern.hostname() + " | " + pattern.port() + " | " + pattern.pathname() + " | " +
           pattern.search() + " | " + pattern.hash();
}

void check_recompiles(const UrlPattern& pattern, base::UrlPatternOptions options) {
    // The one pattern the standard does not give back: a hostname written "{[}" or "\\[" is
    // an IPv6 pattern (two code points or more, starting so) and compiles to "[", which is too
    // short to be one and is then refused as a domain.
    if (pattern.hostname() == "[") {
        return;
    }
    UrlPatternInit init;
    init.protocol = pattern.protocol();
    init.username = pattern.username();
    init.password = pattern.password();
    init.hostname = pattern.hostname();
    init.port = pattern.port();
    init.pathname = pattern.pathname();
    // An init record's search and hash lose one leading "?" and "#", as a URL's do, so a
    // component pattern that itself begins with one is given with the prefix in front.
    init.search = "?" + pattern.search();
    init.hash = "#" + pattern.hash();
    auto again = UrlPattern::compile(init, options);
    FENDREL_FUZZ_CHECK(again.has_value(),
                       "its own pattern strings do not compile: " + printable(describe(pattern)) +
                           ": " + (again ? std::string() : again.error().message()));
    // Compiling drops a port that is the default of a special protocol given as plain text. A
    // port pattern such as "80 " is not such a port until canonicalised, so a compiled pattern
    // may hold one, and only the second compilation drops it.
    std::string port = pattern.port();
    if (const auto default_port = base::default_port(pattern.protocol());
        default_port && port == std::to_string(*default_port)) {
        port.clear();
    }
    FENDREL_FUZZ_CHECK(again->port() == port, printable(describe(pattern)) + " compiles again as " +
                                                  printable(describe(*again)));
    FENDREL_FUZZ_CHECK(
        again->protocol() == pattern.protocol() && again->hostname() == pattern.hostname() &&
            again->pathname() == pattern.pathname() && again->username() == pattern.username() &&
            again->password() == pattern.password() && again->search() == pattern.search() &&
            again->hash() == pattern.hash(),
        printable(describe(pattern)) + " compiles again as " + printable(describe(*again)));
}

void check_component(const base::UrlPatternComponentResult& result, std::string_view input,
                     std::string_view name) {
    FENDREL_FUZZ_CHECK(
        result.input == input,
        std::string(name) + " input " + printable(result.input) + ", URL has " + printable(input));
    for (const auto& [group, value] : result.groups) {
        if (value) {
            FENDREL_FUZZ_CHECK(input.find(*value) != std::string_view::npos,
                               std::string(name) + " group " + printable(group) + " = " +
                                   printable(*value) + " is not part of " + printable(input));
        }
    }
}

std::string without_prefix(std::string text, char prefix) {
    if (!text.empty() && text.front() == prefix) {
        text.erase(0, 1);
    }
    return text;
}

void check_match(const base::UrlPatternResult& result, const base::Url& url) {
    check_component(result.protocol, url.scheme(), "protocol");
    check_component(result.username, url.username(), "username");
    check_component(result.password, url.password(), "password");
    check_component(result.hostname, url.hostname(), "hostname");
    check_component(result.port, url.port(), "port");
    check_component(result.pathname, url.pathname(), "pathname");
    check_component(result.search, without_prefix(url.search(), '?'), "search");
    check_component(result.hash, without_prefix(url.hash(), '#'), "hash");
}

void check_matching(const UrlPattern& pattern, const UrlPattern* ignoring_case,
                    const PatternInput& parts) {
    if (parts.flags & kInputIsInit) {
        const auto init = read_init(parts.input);
        if (!init) {
            return;
        }
        const auto tested = pattern.test(*init);
        const auto executed = pattern.exec(*init);
        FENDREL_FUZZ_CHECK(tested.has_value() == executed.has_value(), "test and exec fail apart");
        if (tested) {
            FENDREL_FUZZ_CHECK(*tested == executed->has_value(), "test and exec disagree");
        }
        if (tested && *tested && ignoring_case) {
            const auto loose = ignoring_case->test(*init);
            FENDREL_FUZZ_CHECK(loose && *loose, "matches, but not when ignoring case");
        }
        return;
    }

    const auto tested = pattern.test(parts.input, parts.input_base);
    const auto executed = pattern.exec(parts.input, parts.input_base);
    FENDREL_FUZZ_CHECK(tested.has_value() == executed.has_value(), "test and exec fail apart");
    if (!tested) {
        return;  // input this implementation cannot canonicalise
    }
    FENDREL_FUZZ_CHECK(*tested == executed->has_value(), "test and exec disagree");
    if (*tested && ignoring_case) {
        const auto loose = ignoring_case->test(parts.input, parts.input_base);
        FENDREL_FUZZ_CHECK(loose && *loose, "matches, but not when ignoring case");
    }

    // The same input as a parsed URL gives the same answer.
    std::optional<base::Url> base_url;
    if (parts.input_base) {
        auto parsed = base::Url::parse(*parts.input_base);
        if (!parsed) {
            return;
        }
        base_url = std::move(*parsed);
    }
    const auto url = base::Url::parse(parts.input, base_url ? &*base_url : nullptr);
    if (!url) {
        FENDREL_FUZZ_CHECK(!*tested, "text that is no URL matched");
        return;
    }
    const auto by_url = pattern.exec(*url);
    FENDREL_FUZZ_CHECK(by_url.has_value() == *tested,
                       "URL and its text match differently: " + printable(url->href()));
    FENDREL_FUZZ_CHECK(pattern.test(*url) == by_url.has_value(), "test and exec disagree on URL");
    if (by_url) {
        check_match(*by_url, *url);
    }
}

}  // namespace
}  // namespace fendrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    const PatternInput parts = split_pattern_input(as_text({data, size}));
    const bool ignore_case = parts.flags & kIgnoreCase;

    auto compile = [&](bool ignoring) -> std::optional<UrlPattern> {
        const base::UrlPatternOptions options{ignoring};
        if (parts.flags & kPatternIsInit) {
            auto init = read_init(parts.pattern);
            if (!init) {
                return std::nullopt;
            }
            if (parts.pattern_base) {
                init->base_url = std::string(*parts.pattern_base);
            }
            auto compiled = UrlPattern::compile(*init, options);
            return compiled ? std::optional<UrlPattern>(std::move(*compiled)) : std::nullopt;
        }
        auto compiled = UrlPattern::compile(parts.pattern, parts.pattern_base, options);
        return compiled ? std::optional<UrlPattern>(std::move(*compiled)) : std::nullopt;
    };

    const std::optional<UrlPattern> pattern = compile(ignore_case);
    if (!pattern) {
        return 0;
    }
    check_recompiles(*pattern, base::UrlPatternOptions{ignore_case});
    std::optional<UrlPattern> ignoring_case;
    if (!ignore_case) {
        ignoring_case = compile(true);
        FENDREL_FUZZ_CHECK(ignoring_case.has_value(), "compiles only when case matters");
    }
    check_matching(*pattern, ignoring_case ? &*ignoring_case : nullptr, parts);
    return 0;
}
