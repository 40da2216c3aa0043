// What urltestdata.json does not pin down for this project: has_relative_reference, origin(),
// the host record, port_number(), and hostile inputs that must neither crash nor give a wrong
// host.

#include "base/url.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/url_host.hpp"

namespace fendrel::base {
namespace {

using namespace std::string_literals;

Url must_parse(std::string_view input, const Url* base = nullptr) {
    auto url = Url::parse(input, base);
    EXPECT_TRUE(url.has_value()) << "parse failed: " << std::string(input) << ": "
                                 << (url ? "" : url.error().message());
    return url ? *url : Url();
}

// A serialised URL is ASCII without controls (an opaque path may keep spaces).
bool is_ascii_url_text(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// has_relative_reference

struct RelativeCase {
    const char* base;
    const char* target;
    bool expected;
};

TEST(Url, HasRelativeReference) {
    const RelativeCase cases[] = {
        {"https://app.example.org/a/b", "https://app.example.org/c?d#e", true},
        {"https://app.example.org/", "https://APP.Example.ORG./x",
         false},  // trailing dot: other host
        {"https://app.example.org/", "HTTPS://APP.EXAMPLE.ORG/x", true},
        {"https://app.example.org/", "http://app.example.org/", false},  // scheme
        {"https://app.example.org/", "wss://app.example.org/", false},   // scheme
        {"https://app.example.org/", "https://example.org/", false},     // host
        {"https://app.example.org/", "https://app.example.org.evil/", false},
        {"https://app.example.org/", "https://app.example.org:8443/", false},  // port
        {"http://a:80/", "http://a/", true},                                   // default port
        {"http://a/", "http://a:80/x", true},
        {"https://a:443/", "https://a/", true},
        {"https://a:80/", "https://a/", false},
        {"ws://a:80/", "ws://a/", true},
        {"http://a:8080/", "http://a:08080/", true},
        {"https://user:pw@a/", "https://a/", true},     // credentials are not compared
        {"http://127.0.0.1/", "http://0x7f.1/", true},  // one IPv4 address, two spellings
        {"http://127.0.0.1/", "http://127.0.0.2/", false},
        {"http://[::1]/", "http://[0:0::1]/", true},
        {"http://[::1]/", "http://127.0.0.1/", false},
        {"file:///C:/a", "file:///D:/b", true},
        {"file:///a", "file://localhost/b", true},  // localhost is the empty host
        {"file:///a", "file://server/b", false},
        {"sc://h/x", "sc://h/y", true},
        {"sc://h/x", "sc://H/y", false},  // opaque hosts keep their case
        {"sc://h/x", "sc://h:1/y", false},
        {"sc:/x", "sc:/y", true},  // no host on either side
        {"sc:/x", "sc://h/y", false},
        {"mailto:a@example.org", "mailto:a@example.org", false},  // opaque path base
        {"data:text/plain,x", "data:text/plain,x", false},
        {"about:blank", "about:blank", false},
        {"https://a/", "mailto:x", false},
    };
    for (const auto& c : cases) {
        const Url base = must_parse(c.base);
        const Url target = must_parse(c.target);
        EXPECT_EQ(has_relative_reference(base, target), c.expected)
            << "base " << c.base << ", target " << c.target;
    }
}

TEST(Url, RelativeResolutionStaysRelative) {
    const Url base = must_parse("https://app.example.org/dir/page?q#f");
    // "https:x" against an https base is a relative reference too (the standard's special-scheme
    // quirk): it resolves to a path on the base's host.
    for (const char* input : {"", "x", "../../../x", "/x", "?y", "#z", ".", "..", "./a/../b",
                              "https:evil.example", "https:/evil.example"}) {
        const Url url = must_parse(input, &base);
        EXPECT_TRUE(has_relative_reference(base, url)) << input << " -> " << url.href();
    }
    for (const char* input : {"//evil.example/", "\\\\evil.example\\", "/\\evil.example/",
                              "https://evil.example", "http://app.example.org/", "http:x"}) {
        const Url url = must_parse(input, &base);
        EXPECT_FALSE(has_relative_reference(base, url)) << input << " -> " << url.href();
    }
}

// ---------------------------------------------------------------------------------------------
// origin()

struct OriginCase {
    const char* input;
    const char* origin;
};

TEST(Url, Origin) {
    const OriginCase cases[] = {
        {"http://example.org/a?b#c", "http://example.org"},
        {"http://example.org:80/", "http://example.org"},
        {"http://example.org:8080/", "http://example.org:8080"},
        {"HTTPS://User:Pass@Example.ORG:443/x", "https://example.org"},
        {"https://example.org:444/", "https://example.org:444"},
        {"ws://example.org:80/", "ws://example.org"},
        {"wss://example.org:443/", "wss://example.org"},
        {"ftp://example.org:21/", "ftp://example.org"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://0x7f.1/", "http://127.0.0.1"},
        {"file:///C:/x", "null"},
        {"file://server/share", "null"},
        {"blob:https://example.org:443/uuid", "https://example.org"},
        {"blob:http://example.org:88/uuid", "http://example.org:88"},
        {"blob:file:///x", "null"},
        {"blob:ftp://example.org/x", "null"},
        {"blob:blob:https://example.org/", "null"},
        {"blob:not a url", "null"},
        {"data:text/html,x", "null"},
        {"about:blank", "null"},
        {"javascript:alert(1)", "null"},
        {"sc://host:1/x", "null"},
        {"app-scheme://localhost/", "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(must_parse(c.input).origin(), c.origin) << c.input;
    }
}

// ---------------------------------------------------------------------------------------------
// host_record() and port_number()

TEST(Url, HostRecordAlternatives) {
    {
        const Url url = must_parse("https://WWW.Example.COM./x");
        ASSERT_TRUE(url.host_record());
        ASSERT_TRUE(std::holds_alternative<Domain>(*url.host_record()));
        EXPECT_EQ(std::get<Domain>(*url.host_record()).name, "www.example.com.");
    }
    {
        const Url url = must_parse("http://192.168.0.1/");
        ASSERT_TRUE(std::holds_alternative<Ipv4Address>(*url.host_record()));
        EXPECT_EQ(std::get<Ipv4Address>(*url.host_record()).value, 0xC0A80001u);
    }
    for (const char* spelling :
         {"http://0x7f000001/", "http://0177.0.0.1/", "http://127.1/", "http://2130706433/",
          "http://127.0.0.1./", "http://0x7F.0.0.0x1/", "http://%31%32%37.0.0.1/"}) {
        const Url url = must_parse(spelling);
        ASSERT_TRUE(std::holds_alternative<Ipv4Address>(*url.host_record())) << spelling;
        EXPECT_EQ(std::get<Ipv4Address>(*url.host_record()).value, 0x7F000001u) << spelling;
        EXPECT_EQ(url.hostname(), "127.0.0.1") << spelling;
    }
    {
        const Url url = must_parse("http://[2001:DB8:0:0:1::1]:8080/");
        ASSERT_TRUE(std::holds_alternative<Ipv6Address>(*url.host_record()));
        const Ipv6Address want{{0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}};
        EXPECT_EQ(std::get<Ipv6Address>(*url.host_record()), want);
        EXPECT_EQ(url.hostname(), "[2001:db8::1:0:0:1]");
        EXPECT_EQ(url.host(), "[2001:db8::1:0:0:1]:8080");
    }
    {
        const Url url = must_parse("http://[::ffff:192.168.0.1]/");
        const Ipv6Address want{{0, 0, 0, 0, 0, 0xffff, 0xc0a8, 0x0001}};
        EXPECT_EQ(std::get<Ipv6Address>(*url.host_record()), want);
        EXPECT_EQ(url.hostname(), "[::ffff:c0a8:1]");
    }
    {
        const Url url = must_parse("sc://Ho%2Fst\xC3\xA9/x");
        ASSERT_TRUE(std::holds_alternative<OpaqueHost>(*url.host_record()));
        EXPECT_EQ(std::get<OpaqueHost>(*url.host_record()).text, "Ho%2Fst%C3%A9");
    }
    for (const char* empty : {"file:///x", "file://localhost/x", "file://LOCALHOST/x", "sc://",
                              "sc:///x", "file:C:/x"}) {
        const Url url = must_parse(empty);
        ASSERT_TRUE(url.host_record()) << empty;
        EXPECT_TRUE(std::holds_alternative<EmptyHost>(*url.host_record())) << empty;
        EXPECT_EQ(url.hostname(), "") << empty;
    }
    for (const char* none : {"mailto:x@example.org", "sc:/x", "about:blank", "data:,x"}) {
        EXPECT_FALSE(must_parse(none).host_record()) << none;
    }
    EXPECT_EQ(serialize_host(Host{EmptyHost{}}), "");
    EXPECT_EQ(serialize_host(Host{Ipv4Address{0x01020304}}), "1.2.3.4");
    EXPECT_EQ(serialize_host(Host{Ipv6Address{{0, 0, 0, 0, 0, 0, 0, 0}}}), "[::]");
    EXPECT_EQ(serialize_host(Host{Ipv6Address{{1, 0, 1, 0, 0, 1, 0, 0}}}), "[1:0:1::1:0:0]");
    EXPECT_EQ(serialize_host(Host{Ipv6Address{{1, 0, 0, 1, 0, 0, 1, 1}}}), "[1::1:0:0:1:1]");
}

struct PortCase {
    const char* input;
    std::optional<std::uint16_t> port;
};

TEST(Url, PortNumber) {
    const PortCase cases[] = {
        {"http://a:8080/", 8080},
        {"http://a:80/", std::nullopt},
        {"http://a/", std::nullopt},
        {"http://a:/", std::nullopt},
        {"https://a:80/", 80},
        {"https://a:443/", std::nullopt},
        {"ws://a:443/", 443},
        {"wss://a:443/", std::nullopt},
        {"ftp://a:21/", std::nullopt},
        {"sc://a:0/", 0},
        {"sc://a:80/", 80},
        {"http://a:65535/", 65535},
        {"http://a:000000000000000000080/", std::nullopt},
        {"file://a/", std::nullopt},
    };
    for (const auto& c : cases) {
        const Url url = must_parse(c.input);
        EXPECT_EQ(url.port_number(), c.port) << c.input;
        EXPECT_EQ(url.port(), c.port ? std::to_string(*c.port) : "") << c.input;
    }
    for (const char* bad : {"http://a:65536/", "http://a:99999999999999999999/", "http://a:8o/",
                            "http://a:-1/", "sc://:80/", "http://a: 80/"}) {
        EXPECT_FALSE(Url::parse(bad)) << bad;
    }
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("https"), 443);
    EXPECT_EQ(default_port("ws"), 80);
    EXPECT_EQ(default_port("wss"), 443);
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_EQ(default_port("file"), std::nullopt);
    EXPECT_EQ(default_port("HTTP"), std::nullopt);  // schemes are stored lower-case
    for (const char* s : {"http", "https", "ws", "wss", "ftp", "file"}) {
        EXPECT_TRUE(is_special_scheme(s));
    }
    for (const char* s : {"blob", "data", "about", "HTTP", "", "https:"}) {
        EXPECT_FALSE(is_special_scheme(s));
    }
}

// ---------------------------------------------------------------------------------------------
// The record getters

TEST(Url, NullAndEmptyComponents) {
    const Url plain = must_parse("https://a/p");
    EXPECT_EQ(plain.query(), std::nullopt);
    EXPECT_EQ(plain.fragment(), std::nullopt);
    const Url empty = must_parse("https://a/p?#");
    EXPECT_EQ(empty.query(), "");
    EXPECT_EQ(empty.fragment(), "");
    EXPECT_EQ(empty.search(), "");
    EXPECT_EQ(empty.hash(), "");
    EXPECT_EQ(empty.href(), "https://a/p?#");
    const Url full = must_parse("HTTPS://u:p@a:1/p/q?x=1#y");
    EXPECT_EQ(full.scheme(), "https");
    EXPECT_EQ(full.protocol(), "https:");
    EXPECT_EQ(full.username(), "u");
    EXPECT_EQ(full.password(), "p");
    EXPECT_TRUE(full.has_credentials());
    EXPECT_EQ(full.host(), "a:1");
    EXPECT_EQ(full.pathname(), "/p/q");
    EXPECT_EQ(full.query(), "x=1");
    EXPECT_EQ(full.search(), "?x=1");
    EXPECT_EQ(full.fragment(), "y");
    EXPECT_EQ(full.hash(), "#y");
    EXPECT_TRUE(full.is_special());
    EXPECT_FALSE(full.has_opaque_path());
    const Url opaque = must_parse("mailto:someone@example.org?subject=hi");
    EXPECT_TRUE(opaque.has_opaque_path());
    EXPECT_FALSE(opaque.is_special());
    EXPECT_EQ(opaque.pathname(), "someone@example.org");
    const Url blank;
    EXPECT_EQ(blank.href(), "about:blank");
    EXPECT_EQ(blank.scheme(), "about");
    EXPECT_EQ(blank.pathname(), "blank");
    EXPECT_TRUE(blank.has_opaque_path());
    EXPECT_EQ(blank, must_parse("about:blank"));
    EXPECT_EQ(must_parse("HTTP://A/"), must_parse("http://a:80"));
}

TEST(Url, WindowsDriveLettersAndDotSegments) {
    const struct {
        const char* input;
        const char* base;
        const char* href;
    } cases[] = {
        {"file:///C|/a/../../..", nullptr, "file:///C:/"},
        {"file:c:\\x\\..\\y", nullptr, "file:///c:/y"},
        {"/D:/z", "file:///C:/a/b", "file:///D:/z"},
        {"/z", "file:///C:/a/b", "file:///C:/z"},
        {"..", "file:///C:/", "file:///C:/"},
        {"file://host/C:/x/../..", nullptr, "file://host/C:/"},
        {"https://a/b/c/%2E%2e/./%2e/d", nullptr, "https://a/b/d"},
        {"sc:/..//x", nullptr, "sc:/.//x"},
        {"https://a/%2e%2E%2f/x", nullptr, "https://a/%2e%2E%2f/x"},  // %2f is no separator
    };
    for (const auto& c : cases) {
        std::optional<Url> base;
        if (c.base) {
            base = must_parse(c.base);
        }
        EXPECT_EQ(must_parse(c.input, base ? &*base : nullptr).href(), c.href) << c.input;
    }
}

// ---------------------------------------------------------------------------------------------
// Inputs that try to confuse a local/remote check

struct HostCase {
    const char* input;
    const char* hostname;  // nullptr: must fail
};

TEST(Url, HostileHosts) {
    const HostCase cases[] = {
        {"https://app.example.org\\@evil.example/", "app.example.org"},
        {"https://evil.example\\@app.example.org/", "evil.example"},
        {"https://app.example.org@evil.example/", "evil.example"},
        {"https://app.example.org:443@evil.example/", "evil.example"},
        {"https://app.example.org%2eevil.example/", "app.example.org.evil.example"},
        {"https://app.example.org%2F@evil.example/", "evil.example"},  // %2F in userinfo
        {"https://evil.example#@app.example.org/", "evil.example"},
        {"https://evil.example?@app.example.org/", "evil.example"},
        {"https://app.example.org%00.evil/", nullptr},
        {"https://app.example.org%252e/", nullptr},  // '%' is a forbidden domain code point
        {"https://app.example.org%2F/", nullptr},
        {"https://app.example.org%3A80/", nullptr},
        {"https://app.example.org%40evil/", nullptr},
        {"https://[::1]evil/", nullptr},
        {"https://[::1/", nullptr},
        {"https://1.2.3.4.5/", nullptr},
        {"https://1.2.3.256/", nullptr},
        {"https://0x100000000/", nullptr},
        {"https://4294967296/", nullptr},
        {"https://999999999999999999999999/", nullptr},
        {"https://xn--app-example/", nullptr},  // IDNA left out: clean failure
        {"https://XN--80ak6aa92e.com/", nullptr},
        {"https://app.example.org.xn--p1ai/", nullptr},
        {"https://\xD0\xB0pp.example.org/", nullptr},  // Cyrillic a
        {"https://%D0%B0pp.example.org/", nullptr},
        {"https://app\xE3\x80\x82"
         "example.org/",
         nullptr},  // ideographic full stop
        {"https://ＡＰＰ.example.org/", nullptr},
        {"https://app.example.org\xC0\xAE/", nullptr},  // ill-formed UTF-8 in a domain
        {"https:app.example.org", "app.example.org"},
        {"https:/\\/\\app.example.org", "app.example.org"},
        {" \t\nhttps://app.example.org\r\n ", "app.example.org"},
        {"ht\ttps://app.exa\nmple.org", "app.example.org"},
    };
    for (const auto& c : cases) {
        // Inputs are given with their length so that embedded NULs stay.
        const std::string input(c.input, std::char_traits<char>::length(c.input));
        auto url = Url::parse(input);
        if (c.hostname == nullptr) {
            EXPECT_FALSE(url) << input << " -> " << (url ? url->href() : "");
        } else {
            ASSERT_TRUE(url) << input << ": " << url.error().message();
            EXPECT_EQ(url->hostname(), c.hostname) << input;
        }
    }
    // A last label that is a number makes the host an IPv4 address, which these are not.
    EXPECT_FALSE(Url::parse("https://a.b.0x/"));
    EXPECT_FALSE(Url::parse("https://a.b.09/"));
    // Embedded NUL in the host, given with an explicit length.
    EXPECT_FALSE(Url::parse("https://app.example.org\0.evil/"s));
    const auto idna = Url::parse("https://xn--app/");
    ASSERT_FALSE(idna);
    EXPECT_EQ(idna.error().message(), kUrlIdnaUnsupported);
}

// ---------------------------------------------------------------------------------------------
// Hostile input: long, controls, NULs, ill-formed UTF-8

TEST(Url, IllFormedUtf8BecomesReplacementCharacters) {
    const struct {
        std::string input;
        const char* href;
    } cases[] = {
        {"https://a/\xFF", "https://a/%EF%BF%BD"},
        {"https://a/\xC0\xAF", "https://a/%EF%BF%BD%EF%BF%BD"},               // overlong '/'
        {"https://a/\xED\xA0\x80", "https://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // a surrogate
        {"https://a/\xE2\x82", "https://a/%EF%BF%BD"},  // truncated at the end
        {"https://a/\xE2\x82x", "https://a/%EF%BF%BDx"},
        {"https://a/\xF4\x90\x80\x80", "https://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        {"https://a/\xC3\xA9?\xC3\xA9#\xC3\xA9", "https://a/%C3%A9?%C3%A9#%C3%A9"},
        {"https://a/?\x80", "https://a/?%EF%BF%BD"},
        {"sc://\xFF/", "sc://%EF%BF%BD/"},
        {"sc:\xFF", "sc:%EF%BF%BD"},
        {"https://a/\x00\x01\x7F"s, "https://a/%00%01%7F"},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.input);
        ASSERT_TRUE(url) << c.input;
        EXPECT_EQ(url->href(), c.href);
    }
    EXPECT_FALSE(Url::parse("\xFFhttps://a/"));  // the scheme cannot start with U+FFFD
    EXPECT_FALSE(Url::parse("https://\xFF/"));
}

TEST(Url, VeryLongInputs) {
    const std::string long_path = "https://a/" + std::string(1 << 20, 'x');
    EXPECT_EQ(must_parse(long_path).pathname().size(), (1u << 20) + 1);

    std::string dots = "https://a/";
    for (int i = 0; i < 100000; ++i) {
        dots += "../";
    }
    dots += "x";
    EXPECT_EQ(must_parse(dots).href(), "https://a/x");

    std::string segments = "https://a";
    for (int i = 0; i < 100000; ++i) {
        segments += "/s";
    }
    EXPECT_EQ(must_parse(segments).pathname().size(), 200000u);

    const std::string long_host = "https://" + std::string(1 << 20, 'h') + "/";
    EXPECT_EQ(must_parse(long_host).hostname().size(), 1u << 20);

    std::string ats = "https://";
    for (int i = 0; i < 10000; ++i) {
        ats += "u:p@";
    }
    ats += "host/";
    const Url many_ats = must_parse(ats);
    EXPECT_EQ(many_ats.hostname(), "host");
    EXPECT_EQ(many_ats.username(), "u");

    EXPECT_FALSE(Url::parse("https://[" + std::string(100000, ':') + "]/"));
    EXPECT_FALSE(Url::parse("https://" + std::string(100000, '1') + "/"));
    EXPECT_FALSE(Url::parse("https://a:" + std::string(100000, '9') + "/"));
    EXPECT_TRUE(Url::parse("https://a:" + std::string(100000, '0') + "443/"));
    EXPECT_FALSE(Url::parse(std::string(100000, 'a')));  // a scheme that never ends
    EXPECT_FALSE(Url::parse(std::string(100000, ' ')));
    EXPECT_FALSE(Url::parse(std::string(100000, '\0')));
    EXPECT_FALSE(Url::parse(""));
    std::string tabs = "https://a/";
    for (int i = 0; i < 100000; ++i) {
        tabs += "\t\n\r";
    }
    EXPECT_EQ(must_parse(tabs).href(), "https://a/");
}

// A deterministic stream of inputs built from the characters that steer the parser: nothing
// crashes, every success serialises to printable ASCII that parses back to itself, and every
// success against a base does too.
TEST(Url, ScrambledInputsParseBackToThemselves) {
    static constexpr std::string_view kPieces[] = {
        "http:", "https:", "file:", "sc:",  "blob:", "/",        "//",        "\\",
        "?",     "#",      "@",     ":",    ".",     "..",       "%2e",       "%2E%2e",
        "%",     "%zz",    "%41",   "[",    "]",     "::",       "1",         "0x",
        "255",   ".",      "a",     "B",    "C:",    "c|",       "localhost", " ",
        "\t",    "\n",     "\0",    "\x01", "\x7F",  "\xC3\xA9", "\xFF",      "\xE2\x82",
        "xn--",  "~",      "^",     "|",    "<",     ">",        "'",         "\"",
        "`",     "{",      "}",     "=",    "&",     "+",        "..\\",      "./"};
    const Url bases[] = {must_parse("https://h.example/a/b?q#f"), must_parse("file:///C:/x/y"),
                         must_parse("sc://o/p/q"), must_parse("sc:opaque"),
                         must_parse("file://host/z")};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int parsed = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string input;
        const int count = static_cast<int>(next() % 12);
        for (int j = 0; j < count; ++j) {
            input += kPieces[next() % std::size(kPieces)];
        }
        const Url* base = (next() % 3 == 0) ? nullptr : &bases[next() % std::size(bases)];
        auto url = Url::parse(input, base);
        if (!url) {
            continue;
        }
        ++parsed;
        const std::string href = url->href();
        ASSERT_TRUE(is_ascii_url_text(href)) << input << " -> " << href;
        auto again = Url::parse(href);
        ASSERT_TRUE(again) << input << " -> " << href << ": " << again.error().message();
        ASSERT_EQ(again->href(), href) << input;
        ASSERT_EQ(again->origin(), url->origin()) << input;
        ASSERT_EQ(again->host_record(), url->host_record()) << input;
        ASSERT_EQ(again->port_number(), url->port_number()) << input;
        // Components read back from the href add up to it.
        std::string rebuilt = url->protocol();
        if (url->host_record()) {
            rebuilt += "//";
            if (url->has_credentials()) {
                rebuilt += url->username();
                if (!url->password().empty()) {
                    rebuilt += ":" + url->password();
                }
                rebuilt += "@";
            }
            rebuilt += url->host();
        } else if (!url->has_opaque_path() && url->pathname().starts_with("//")) {
            rebuilt += "/.";
        }
        rebuilt += url->pathname();
        if (url->query()) {
            rebuilt += "?" + *url->query();
        }
        if (url->fragment()) {
            rebuilt += "#" + *url->fragment();
        }
        ASSERT_EQ(rebuilt, href) << input;
    }
    EXPECT_GT(parsed, 10000);
}

// Threads that parse and then end: a parser that keeps per-thread buffers alive until thread
// exit crashed there under MinGW's runtime, which may free a thread's storage before running
// the destructors of its thread-local objects.
TEST(Url, ThreadsThatParsedEndCleanly) {
    const std::string long_part(300, 'p');
    for (int round = 0; round < 100; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&long_part, t] {
                const auto url =
                    Url::parse("https://user:" + long_part + "@example.org/" + long_part +
                               "?q=" + long_part + "#" + std::to_string(t));
                EXPECT_TRUE(url);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

}  // namespace
}  // namespace fendrel::base
