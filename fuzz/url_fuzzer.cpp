// The URL parser: whatever it accepts, with or without a base, serialises to an href that parses
// again to the very same URL (the URL Standard makes serialising and re-parsing idempotent), whose
// getters agree with the href, and which works as a base for the empty reference. The parser's
// shortcut for common addresses gives exactly what its states give.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/url.hpp"
#include "base/url_parser.hpp"
#include "support/check.hpp"
#include "support/framing.hpp"

namespace fendrel::fuzz {
namespace {

// https://url.spec.whatwg.org/#concept-url-serializer, rebuilt from the getters.
std::string serialise_from_parts(const base::Url& url) {
    // protocol() already ends with ":", so none is added.
    std::string out = url.protocol();
    if (url.host_record()) {
        out += "//";
        // A password alone still needs the separator and "@", giving ":pw@"; a user name alone
        // gives "user@".
        if (!url.username().empty() || !url.password().empty()) {
            out += url.username();
            if (!url.password().empty()) {
                out += ":" + url.password();
            }
            out += "@";
        }
        out += url.host();
    } else if (!url.has_opaque_path() && url.pathname().starts_with("//")) {
        out += "/.";
    }
    out += url.pathname();
    if (const auto query = url.query()) {
        out += "?" + *query;
    }
    if (const auto fragment = url.fragment()) {
        out += "#" + *fragment;
    }
    return out;
}

// Compares from coarse to fine: the href, then the string getters, then the parsed records, which
// can differ in ways the strings hide, such as the kind of host.
void check_same(const base::Url& a, const base::Url& b, std::string_view what) {
    // Built even when all is well, since the three checks share it; printable cuts each href after
    // 400 bytes.
    const std::string context =
        std::string(what) + ": " + printable(a.href()) + " / " + printable(b.href());
    FENDREL_FUZZ_CHECK(a.href() == b.href(), "href differs, " + context);
    FENDREL_FUZZ_CHECK(a.protocol() == b.protocol() && a.username() == b.username() &&
                           a.password() == b.password() && a.host() == b.host() &&
                           a.hostname() == b.hostname() && a.port() == b.port() &&
                           a.pathname() == b.pathname() && a.search() == b.search() &&
                           a.hash() == b.hash() && a.origin() == b.origin(),
                       "getters differ, " + context);
    FENDREL_FUZZ_CHECK(a.host_record() == b.host_record() && a.port_number() == b.port_number() &&
                           a.has_opaque_path() == b.has_opaque_path() && a.query() == b.query() &&
                           a.fragment() == b.fragment(),
                       "records differ, " + context);
}

// Holds for any URL the parser accepted, whether input or base. The re-parsed URL goes to
// check_same and not back here, which would never end.
void check_url(const base::Url& url) {
    const std::string href = url.href();
    FENDREL_FUZZ_CHECK(
        serialise_from_parts(url) == href,
        "getters rebuild " + printable(serialise_from_parts(url)) + ", not " + printable(href));
    FENDREL_FUZZ_CHECK(std::string(url.scheme()) + ":" == url.protocol(), "scheme and protocol");
    FENDREL_FUZZ_CHECK(url.is_special() == base::is_special_scheme(url.scheme()), "special flag");
    if (url.port_number()) {
        FENDREL_FUZZ_CHECK(url.port_number() != base::default_port(url.scheme()),
                           "default port kept in " + printable(href));
    }
    for (char c : href) {
        const auto byte = static_cast<unsigned char>(c);
        // Space is allowed because an opaque path may hold one, as in "x:a b"; anything outside
        // ASCII should have been percent-encoded or turned into Punycode by now.
        FENDREL_FUZZ_CHECK(byte >= 0x20 && byte < 0x7F,
                           "href is not printable ASCII: " + printable(href));
    }

    // Idempotence: the href parses again, alone, to the same URL.
    auto again = base::Url::parse(href);
    FENDREL_FUZZ_CHECK(again.has_value(), "href " + printable(href) + " does not parse: " +
                                              (again ? std::string() : again.error().message()));
    // Dereferencing is fine here because a failed check above does not return.
    check_same(url, *again, "re-parsed href");

    // As a base, the empty reference is the URL without its fragment.
    if (!url.has_opaque_path()) {
        // URLs with an opaque path are left out: against "mailto:x" only a reference that starts
        // with "#" resolves, so the empty one is refused.
        auto empty = base::Url::parse("", &url);
        FENDREL_FUZZ_CHECK(empty.has_value(), "empty reference failed against " + printable(href));
        std::string expected = href.substr(0, href.find('#'));
        FENDREL_FUZZ_CHECK(
            empty->href() == expected,
            printable(empty->href()) + " for the empty reference against " + printable(href));
    }
}

}  // namespace
}  // namespace fendrel::fuzz

// Cuts the input at its first 0xFF byte into a URL and an optional base, checks the base by
// itself, then parses the URL normally, by the shortcut and by the states, and compares. A broken
// invariant aborts; otherwise the result is 0, whether or not the URL parsed. The parts are views
// into `data`, so they must not be kept after the call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    const UrlInput parts = split_url_input(as_text({data, size}));

    std::optional<base::Url> base_url;
    if (parts.base) {
        auto parsed_base = base::Url::parse(*parts.base);
        if (parsed_base) {
            check_url(*parsed_base);
            base_url = std::move(*parsed_base);
        }
    }
    // A base that does not parse is no base, as for the URL constructor.
    if (parts.base && !base_url) {
        return 0;
    }
    auto url = base::Url::parse(parts.input, base_url ? &*base_url : nullptr);
    const std::optional<std::string_view> pathname = base::Url::common_shape_pathname(parts.input);
    auto common = base::url_parser_detail::parse_common_shape(parts.input);
    FENDREL_FUZZ_CHECK(
        pathname.has_value() == common.has_value(),
        "the path alone and the shortcut disagree on the shape: " + printable(parts.input));
    if (pathname && common) {
        FENDREL_FUZZ_CHECK(*pathname == common->pathname_view(),
                           "the path alone differs from the shortcut's: " + printable(parts.input));
    }
    if (auto& shortcut = common) {
        // The shortcut is not given the base, so whatever it accepts must come out the same when
        // the states do get one. The comparison runs one way only: an input the shortcut declines
        // may still be a valid URL.
        auto by_states =
            base::url_parser_detail::parse_by_states(parts.input, base_url ? &*base_url : nullptr);
        FENDREL_FUZZ_CHECK(by_states.has_value(), "the shortcut accepts what the states refuse: " +
                                                      printable(parts.input));
        check_same(*shortcut, *by_states, "shortcut and states");
    }
    if (url) {
        check_url(*url);
    } else {
        // Refusing an input is a normal outcome; all that is asked is that the error says why.
        FENDREL_FUZZ_CHECK(!url.error().message().empty(), "failure without a reason");
    }
    return 0;
}
