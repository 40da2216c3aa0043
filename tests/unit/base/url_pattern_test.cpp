#include "base/url_pattern.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/url.hpp"
#include "base/url_pattern_matcher.hpp"
#include "base/url_pattern_parser.hpp"

namespace fendrel::base {
namespace {

using Groups = std::map<std::string, std::optional<std::string>>;

UrlPattern compile_or_fail(std::string_view pattern,
                           std::optional<std::string_view> base = std::nullopt,
                           UrlPatternOptions options = {}) {
    Result<UrlPattern> compiled = UrlPattern::compile(pattern, base, options);
    EXPECT_TRUE(compiled) << pattern << ": " << compiled.error().message();
    if (!compiled) {
        return *UrlPattern::compile("*://*");
    }
    return *std::move(compiled);
}

Url parse_or_fail(std::string_view text) {
    Result<Url> url = Url::parse(text);
    EXPECT_TRUE(url) << text << ": " << url.error().message();
    return url ? *url : Url();
}

// The answer of a match on text, or nullopt when it was refused.
std::optional<bool> answer(const Result<bool>& tested) {
    if (!tested) {
        return std::nullopt;
    }
    return *tested;
}

struct MatchCase {
    std::string_view pattern;
    std::vector<std::string_view> matching;
    std::vector<std::string_view> not_matching;
};

void check(const MatchCase& c, UrlPatternOptions options = {}) {
    const UrlPattern pattern = compile_or_fail(c.pattern, std::nullopt, options);
    for (std::string_view text : c.matching) {
        EXPECT_TRUE(pattern.test(parse_or_fail(text)))
            << '"' << c.pattern << "\" should match \"" << text << '"';
    }
    for (std::string_view text : c.not_matching) {
        EXPECT_FALSE(pattern.test(parse_or_fail(text)))
            << '"' << c.pattern << "\" should not match \"" << text << '"';
    }
}

// Remote-content grants name the sites they admit with patterns like these: a wrong "yes" hands
// native commands to a foreign page.
TEST(UrlPattern, HostnameWildcards) {
    const MatchCase cases[] = {
        {"https://*.example.com/*",
         {"https://app.example.com/", "https://a.b.example.com/x/y?q#h",
          "https://APP.Example.COM/login", "https://app.example.com:443/"},
         {"https://example.com/", "http://app.example.com/", "https://app.example.com.evil.org/",
          "https://evilexample.com/", "https://example.com@evil.org/",
          "https://evil.org/.example.com", "https://app.example.com:8443/",
          "wss://app.example.com/"}},
        {"https://example.com/*",
         {"https://example.com/", "https://example.com/a/b", "https://user:pw@example.com/"},
         {"https://www.example.com/", "https://example.com.evil.org/", "https://example.co/",
          "http://example.com/"}},
        {"https://:sub.example.com/*",
         {"https://a.example.com/"},
         {"https://a.b.example.com/", "https://example.com/"}},
        {"http{s}?://example.com/*",
         {"http://example.com/", "https://example.com/x"},
         {"ftp://example.com/"}},
        // A host without a port admits only the default port.
        {"*://*/*", {"https://a/", "http://b:80/c", "file:///d"}, {"http://b:8080/c"}},
        {"*://*:*/*", {"https://a/", "http://b:8080/c"}, {}},
    };
    for (const MatchCase& c : cases) {
        check(c);
    }
}

TEST(UrlPattern, Ports) {
    const MatchCase cases[] = {
        {"https://example.com:8443/*",
         {"https://example.com:8443/a"},
         {"https://example.com/a", "https://example.com:443/a"}},
        // The default port is the empty port, written or not.
        {"https://example.com:443/*",
         {"https://example.com/", "https://example.com:443/"},
         {"https://example.com:8443/"}},
        {"http://localhost:*/*",
         {"http://localhost/", "http://localhost:1420/", "http://localhost:65535/x"},
         {"https://localhost:1420/"}},
        {"http://localhost:(.*)/*", {"http://localhost:1/"}, {"http://127.0.0.1:1/"}},
    };
    for (const MatchCase& c : cases) {
        check(c);
    }
}

struct GroupCase {
    std::string_view pattern;
    std::string_view url;
    std::optional<Groups> pathname_groups;  // nullopt: no match
};

TEST(UrlPattern, PathGroupsAndModifiers) {
    const GroupCase cases[] = {
        {"https://x/books/:id", "https://x/books/123", Groups{{"id", "123"}}},
        {"https://x/books/:id", "https://x/books/1/2", std::nullopt},
        {"https://x/books/:id", "https://x/books/", std::nullopt},
        {"https://x/books/:id?", "https://x/books", Groups{{"id", std::nullopt}}},
        {"https://x/books/:id?", "https://x/books/7", Groups{{"id", "7"}}},
        {"https://x/files/:path*", "https://x/files", Groups{{"path", std::nullopt}}},
        {"https://x/files/:path*", "https://x/files/a/b/c", Groups{{"path", "a/b/c"}}},
        {"https://x/files/:path+", "https://x/files", std::nullopt},
        {"https://x/files/:path+", "https://x/files/a/b", Groups{{"path", "a/b"}}},
        {"https://x/files/*", "https://x/files/a/b", Groups{{"0", "a/b"}}},
        {"https://x/files/*", "https://x/files", std::nullopt},
        {"https://x/:a/*/:b", "https://x/1/2/3/4", Groups{{"a", "1"}, {"0", "2/3"}, {"b", "4"}}},
        // A named group takes as little as it can, a wildcard as much as it can.
        {"https://x/:a-:b", "https://x/p-q-r", Groups{{"a", "p"}, {"b", "q-r"}}},
        {"https://x/*-*", "https://x/p-q-r", Groups{{"0", "p-q"}, {"1", "r"}}},
        // "{...}" groups make text optional or repeatable.
        {"https://x/foo{/bar}?", "https://x/foo", Groups{}},
        {"https://x/foo{/bar}?", "https://x/foo/bar", Groups{}},
        {"https://x/foo{/bar}?", "https://x/foo/baz", std::nullopt},
        {"https://x/foo{/bar}+", "https://x/foo/bar/bar", Groups{}},
        {"https://x/{:lang/}?docs", "https://x/docs", Groups{{"lang", std::nullopt}}},
        {"https://x/{:lang/}?docs", "https://x/de/docs", Groups{{"lang", "de"}}},
        {"https://x/item{-:n}*", "https://x/item-1-2-3", Groups{{"n", "1-2-3"}}},
        // Text is matched in its canonical (percent-encoded) form.
        {"https://x/caf\xC3\xA9", "https://x/caf%C3%A9", Groups{}},
        {"https://x/a b", "https://x/a%20b", Groups{}},
        {"https://x/a/../b", "https://x/b", Groups{}},
        {"https://x/\\*", "https://x/*", Groups{}},
        {"https://x/\\*", "https://x/a", std::nullopt},
    };
    for (const GroupCase& c : cases) {
        const UrlPattern pattern = compile_or_fail(c.pattern);
        const std::optional<UrlPatternResult> result = pattern.exec(parse_or_fail(c.url));
        if (!c.pathname_groups) {
            EXPECT_FALSE(result) << c.pattern << " should not match " << c.url;
            continue;
        }
        ASSERT_TRUE(result) << c.pattern << " should match " << c.url;
        EXPECT_EQ(result->pathname.groups, *c.pathname_groups) << c.pattern << " on " << c.url;
        EXPECT_EQ(result->pathname.input, parse_or_fail(c.url).pathname());
    }
}

TEST(UrlPattern, ResultCarriesEveryComponent) {
    const UrlPattern pattern = compile_or_fail("https://:user@:sub.example.com/:page\\?:q#:h");
    const std::optional<UrlPatternResult> result =
        pattern.exec(parse_or_fail("https://ann@docs.example.com/intro?x=1#top"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->protocol.input, "https");
    EXPECT_EQ(result->username.groups, (Groups{{"user", "ann"}}));
    EXPECT_EQ(result->hostname.groups, (Groups{{"sub", "docs"}}));
    EXPECT_EQ(result->pathname.groups, (Groups{{"page", "intro"}}));
    EXPECT_EQ(result->search.groups, (Groups{{"q", "x=1"}}));
    EXPECT_EQ(result->hash.groups, (Groups{{"h", "top"}}));
    EXPECT_EQ(result->port.input, "");
    EXPECT_EQ(result->password.groups, (Groups{{"0", ""}}));
}

TEST(UrlPattern, CaseHandling) {
    // Scheme and host are case-insensitive through canonicalisation, whatever the option.
    check({"HTTPS://Example.COM/Path", {"https://example.com/Path"}, {"https://example.com/path"}});
    // ignoreCase reaches the path, search and hash.
    check({"https://example.com/Path?Q#H",
           {"https://example.com/path?q#h", "https://example.com/PATH?Q#H"},
           {"https://example.com/other?q#h"}},
          {.ignore_case = true});
    // Group values keep the input's case.
    const UrlPattern pattern =
        compile_or_fail("https://x/Users/:name", std::nullopt, {.ignore_case = true});
    const auto result = pattern.exec(parse_or_fail("https://x/USERS/Ann"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pathname.groups, (Groups{{"name", "Ann"}}));
}

TEST(UrlPattern, NormalisedComponentPatterns) {
    const UrlPattern pattern = compile_or_fail("https://*.EXAMPLE.com:443/a/:id(.*)/{b}?");
    EXPECT_EQ(pattern.protocol(), "https");
    EXPECT_EQ(pattern.username(), "*");
    EXPECT_EQ(pattern.hostname(), "*.example.com");
    EXPECT_EQ(pattern.port(), "");
    EXPECT_EQ(pattern.pathname(), "/a/:id(.*)/{b}?");
    EXPECT_EQ(pattern.search(), "*");
    EXPECT_EQ(pattern.hash(), "*");

    // As in the URL parser's port state, the port is the leading digits.
    EXPECT_EQ(compile_or_fail("https://x:8a0/").port(), "8");
}

// Text after a named group that canonicalises to nothing (the URL parser drops tabs and
// newlines) leaves an empty part, which has no first code point to look at when the pattern
// string is written back; reading one read past the end of its text.
TEST(UrlPattern, TextThatCanonicalisesToNothingAfterANamedGroup) {
    for (const std::string_view pathname : {"/:f\n", "/:f\t\r", "/:f{\n}"}) {
        SCOPED_TRACE(pathname);
        const UrlPattern pattern =
            compile_or_fail(std::string("https://example.org") + std::string(pathname));
        EXPECT_EQ(pattern.pathname(), "/:f");
        EXPECT_TRUE(pattern.test("https://example.org/x"));
    }
}

// Text that canonicalises to nothing between two parts leaves them side by side in the pattern
// string. A wildcard written as "*" right after another wildcard or a name is read back as that
// part's modifier, and a modifier after it then stands alone: the pattern string
// did not compile again.
TEST(UrlPattern, WildcardAfterTextThatCanonicalisesToNothingCompilesAgain) {
    struct Written {
        const char* constructor;
        bool hash;  // the component that holds the parts: the hash, else the pathname
        const char* expected;
        const char* matching_url;
    };
    const Written cases[] = {
        {"https://x/a*\n*+", false, "/a*(.*)+", "https://x/abc"},
        {"https://x/a*\t*", false, "/a*(.*)", "https://x/a"},
        {"https://x/a*\n*\r*", false, "/a*(.*)(.*)", "https://x/a"},
        {"https://x/a/:n\n*", false, "/a{/:n}(.*)", "https://x/a/n"},
        {"https://x/#*\n*?", true, "*(.*)?", "https://x/#h"},
        {"https://x/#:n\r\n*+", true, "{:n}(.*)+", "https://x/#bc"},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.constructor);
        const UrlPattern pattern = compile_or_fail(c.constructor);
        const std::string written = c.hash ? pattern.hash() : pattern.pathname();
        EXPECT_EQ(written, c.expected);
        UrlPatternInit init;
        if (c.hash) {
            init.hash = "#" + written;
        } else {
            init.pathname = written;
        }
        const Result<UrlPattern> again = UrlPattern::compile(init);
        ASSERT_TRUE(again) << written << ": " << again.error().message();
        EXPECT_EQ(c.hash ? again->hash() : again->pathname(), written);
        EXPECT_EQ(answer(pattern.test(c.matching_url)), true);
    }

    // The two inputs the fuzzer found (fuzz/regressions/url_pattern/), as constructor strings.
    const std::string found[] = {
        std::string("https:/\0\0\0\0\0@mple.*\n*+**\x01***\0\0*\0\0\0", 34),
        std::string("httQs:@/*/1******www.dfilexampse.C:m/*pa\0B3#20=101@mple.**.=p*a***ht*\0"
                    "h:p******\n***?*****T",
                    90),
    };
    for (const std::string& constructor : found) {
        SCOPED_TRACE(constructor);
        const UrlPattern pattern = compile_or_fail(constructor);
        UrlPatternInit init;
        init.pathname = pattern.pathname();
        init.hash = "#" + pattern.hash();
        const Result<UrlPattern> again = UrlPattern::compile(init);
        ASSERT_TRUE(again) << again.error().message();
        EXPECT_EQ(again->pathname(), pattern.pathname());
        EXPECT_EQ(again->hash(), pattern.hash());
    }
}

TEST(UrlPattern, BaseUrlSuppliesMissingComponents) {
    const UrlPattern relative = compile_or_fail("/api/:name", "https://example.com/app/");
    EXPECT_EQ(relative.protocol(), "https");
    EXPECT_EQ(relative.hostname(), "example.com");
    EXPECT_EQ(relative.pathname(), "/api/:name");
    EXPECT_TRUE(relative.test(parse_or_fail("https://example.com/api/x")));
    EXPECT_FALSE(relative.test(parse_or_fail("https://other.com/api/x")));

    UrlPatternInit init;
    init.pathname = "items/:id";
    init.base_url = "https://example.com/shop/index.html?q#h";
    const Result<UrlPattern> from_init = UrlPattern::compile(init);
    ASSERT_TRUE(from_init) << from_init.error().message();
    EXPECT_EQ(from_init->pathname(), "/shop/items/:id");
    EXPECT_EQ(from_init->search(), "*");
    EXPECT_TRUE(from_init->test(parse_or_fail("https://example.com/shop/items/4?any")));

    // Without a base, a relative constructor string has nothing to stand on.
    EXPECT_FALSE(UrlPattern::compile("/api/*"));
}

TEST(UrlPattern, MatchesTextAndInitRecords) {
    const UrlPattern pattern = compile_or_fail("https://example.com/docs/:page");
    EXPECT_EQ(answer(pattern.test("https://example.com/docs/a")), true);
    EXPECT_EQ(answer(pattern.test("docs/b", "https://example.com/x")), true);
    EXPECT_EQ(answer(pattern.test("not a url")), false);
    EXPECT_EQ(answer(pattern.test("https://example.com/docs/a", "::bad base::")), false);

    UrlPatternInit input;
    input.protocol = "https";
    input.hostname = "EXAMPLE.com";
    input.pathname = "/docs/intro";
    const auto result = pattern.exec(input);
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->hostname.input, "example.com");
    EXPECT_EQ((*result)->pathname.groups, (Groups{{"page", "intro"}}));

    // A domain this implementation cannot convert is refused, not answered.
    const auto refused = pattern.exec(
        "https://b\xC3\xBC"
        "cher.example/docs/a");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(is_url_pattern_unsupported(refused.error()));
}

struct RefusalCase {
    std::string_view pattern;
    bool unsupported;  // refused as unsupported rather than invalid
};

TEST(UrlPattern, RefusesInvalidAndUnsupportedPatterns) {
    const RefusalCase cases[] = {
        {"https://x/{a", false},           // unbalanced group
        {"https://x/a}", false},           // stray close
        {"https://x/{a{b}}", false},       // nested groups
        {"https://x/:", false},            // empty name
        {"https://x/:a/:a", false},        // duplicate name
        {"https://x/(", false},            // unclosed regexp
        {"https://x/()", false},           // empty regexp
        {"https://x/(?=a)", false},        // lookahead
        {"https://x/a\\", false},          // dangling escape
        {"https://x:99999/", false},       // port out of range
        {"https://x:-1/", false},          // not a port
        {"https://ex ample.com/", false},  // forbidden host code point
        {"ht tp://x/", false},             // not a scheme
        {"https://x/\xFF", false},         // not UTF-8
        {"https://x/(\\d+)", true},
        {"https://x/:id([0-9]+)", true},
        {"https://x/(a|b)", true},
        {"https://x/:a\xCD\xB8", true},  // name with an unassigned code point (U+0378)
        {"https://b\xC3\xBC"
         "cher.example/",
         true},  // needs IDNA
    };
    for (const RefusalCase& c : cases) {
        const Result<UrlPattern> compiled = UrlPattern::compile(c.pattern);
        ASSERT_FALSE(compiled) << c.pattern << " should be refused";
        EXPECT_EQ(is_url_pattern_unsupported(compiled.error()), c.unsupported)
            << c.pattern << ": " << compiled.error().message();
    }
}

// Group names are ECMAScript identifiers, Unicode included; other code points end the name.
TEST(UrlPattern, UnicodeGroupNames) {
    const struct {
        std::string_view pattern;
        std::string_view name;
        std::string_view normalised;
    } cases[] = {
        {"https://x/:caf\xC3\xA9", "caf\xC3\xA9", "/:caf\xC3\xA9"},
        {"https://x/:\xE2\x84\x98", "\xE2\x84\x98", "/:\xE2\x84\x98"},  // U+2118, ID_Start
        {"https://x/:a\xCC\x81", "a\xCC\x81", "/:a\xCC\x81"},           // combining mark
        {"https://x/:a\xE2\x86\x92", "a", "/:a%E2%86%92"},  // an arrow is no name code point
    };
    for (const auto& c : cases) {
        const UrlPattern pattern = compile_or_fail(c.pattern);
        EXPECT_EQ(pattern.pathname(), c.normalised);
        const std::string url = c.name == "a" ? "https://x/v%E2%86%92" : "https://x/v";
        const auto result = pattern.exec(parse_or_fail(url));
        ASSERT_TRUE(result) << c.pattern;
        EXPECT_EQ(result->pathname.groups, (Groups{{std::string(c.name), "v"}})) << c.pattern;
    }
    // A digit cannot start a name.
    EXPECT_FALSE(UrlPattern::compile("https://x/:1"));
}

// Regular-expression groups that only spell a wildcard are the wildcard, and are accepted.
TEST(UrlPattern, WildcardRegexpGroupsAreWildcards) {
    const UrlPattern pattern = compile_or_fail("https://x/:a([^\\/]+?)/(.*)");
    EXPECT_EQ(pattern.pathname(), "/:a/*");
    const auto result = pattern.exec(parse_or_fail("https://x/1/2/3"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pathname.groups, (Groups{{"a", "1"}, {"0", "2/3"}}));
}

TEST(UrlPattern, HostilePatternsAndInputs) {
    // Deep nesting and long runs of groups compile or fail without exhausting the stack.
    EXPECT_FALSE(UrlPattern::compile("https://x/" + std::string(100000, '{')));
    EXPECT_FALSE(UrlPattern::compile("https://x/" + std::string(100000, '(')));

    std::string many_groups = "https://x";
    for (int i = 0; i < 2000; ++i) {
        many_groups += "/:g" + std::to_string(i) + "?";
    }
    const UrlPattern groups = compile_or_fail(many_groups);
    EXPECT_TRUE(groups.test(parse_or_fail("https://x/a/b")));

    // A hundred thousand named groups: duplicate-name checks and compilation stay linear.
    std::string huge = "https://x";
    for (int i = 0; i < 100000; ++i) {
        huge += "/:n" + std::to_string(i);
    }
    const UrlPattern huge_pattern = compile_or_fail(huge);
    EXPECT_FALSE(huge_pattern.test(parse_or_fail("https://x/a/b")));
    EXPECT_FALSE(UrlPattern::compile(huge + "/:n99999"));

    // Wildcards that could backtrack exponentially: every (step, position) is tried once.
    std::string wildcards = "https://x/";
    for (int i = 0; i < 30; ++i) {
        wildcards += "*a";
    }
    wildcards += "b";
    const UrlPattern backtracking = compile_or_fail(wildcards);
    const std::string long_path = "https://x/" + std::string(5000, 'a');
    EXPECT_FALSE(backtracking.test(parse_or_fail(long_path)));
    EXPECT_TRUE(backtracking.test(parse_or_fail(long_path + "b")));

    // A very long input against a pattern with segment groups.
    std::string deep_path = "https://x";
    for (int i = 0; i < 20000; ++i) {
        deep_path += "/s";
    }
    const UrlPattern segments = compile_or_fail("https://x/:first/:rest+");
    const auto result = segments.exec(parse_or_fail(deep_path));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pathname.groups.at("first"), "s");
    EXPECT_EQ(result->pathname.groups.at("rest")->size(), 2 * 19999 - 1);
}

TEST(UrlPattern, CopiesMatchLikeTheOriginal) {
    const UrlPattern original = compile_or_fail("https://*.example.com/:page");
    const UrlPattern copy = original;  // grant rows keep compiled patterns by value
    const Url url = parse_or_fail("https://a.example.com/home");
    ASSERT_TRUE(copy.exec(url));
    EXPECT_EQ(copy.exec(url)->pathname.groups, original.exec(url)->pathname.groups);
    EXPECT_EQ(copy.hostname(), original.hostname());
}

// The expression the standard generates from a part list, as regexp text.
std::string regexp_text(const url_pattern_detail::PartList& parts,
                        const url_pattern_detail::PatternOptions& options) {
    using namespace url_pattern_detail;
    const auto modifier = [](PartModifier m) -> std::string {
        switch (m) {
            case PartModifier::optional:
                return "?";
            case PartModifier::zero_or_more:
                return "*";
            case PartModifier::one_or_more:
                return "+";
            case PartModifier::none:
                break;
        }
        return "";
    };
    std::string result = "^";
    for (const Part& part : parts) {
        if (part.type == PartType::fixed_text) {
            const std::string value = escape_regexp_string(part.value);
            result += part.modifier == PartModifier::none
                          ? value
                          : "(?:" + value + ")" + modifier(part.modifier);
            continue;
        }
        const std::string value = part.type == PartType::segment_wildcard
                                      ? generate_segment_wildcard_regexp(options)
                                      : std::string(kFullWildcardRegexpValue);
        const std::string prefix = escape_regexp_string(part.prefix);
        const std::string suffix = escape_regexp_string(part.suffix);
        const bool single =
            part.modifier == PartModifier::none || part.modifier == PartModifier::optional;
        if (prefix.empty() && suffix.empty()) {
            result += single ? "(" + value + ")" + modifier(part.modifier)
                             : "((?:" + value + ")" + modifier(part.modifier) + ")";
        } else if (single) {
            result += "(?:" + prefix + "(" + value + ")" + suffix + ")" + modifier(part.modifier);
        } else {
            result += "(?:" + prefix + "((?:" + value + ")(?:" + suffix + prefix + "(?:" + value +
                      "))*)" + suffix + ")";
            if (part.modifier == PartModifier::zero_or_more) {
                result += "?";
            }
        }
    }
    return result + "$";
}

// The component matcher must report what an ECMAScript engine reports for the generated
// expression: which inputs match, and the text (or absence) of every group. Random patterns over
// a few tokens, against every short input over the characters they care about.
TEST(UrlPatternMatcher, AgreesWithAnEcmaScriptEngine) {
    using namespace url_pattern_detail;
    const std::string_view tokens[] = {"/", "a", "-", ":n", "*", "?", "+", "{", "}", "/", "*"};
    const EncodingCallback as_is = [](std::string_view text) -> Result<std::string> {
        return std::string(text);
    };
    std::vector<std::string> inputs{""};
    for (std::size_t begin = 0, length = 1; length <= 5; ++length) {
        const std::size_t end = inputs.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (char c : std::string_view("/a-")) {
                inputs.push_back(inputs[i] + c);
            }
        }
        begin = end;
    }

    std::mt19937 random(20240611);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string pattern;
        int names = 0;
        for (std::size_t i = 0, count = 1 + random() % 6; i < count; ++i) {
            const std::string_view token = tokens[random() % std::size(tokens)];
            pattern += token == ":n" ? ":n" + std::to_string(names++) : std::string(token);
        }
        const PatternOptions options = random() % 2 ? pathname_options() : default_options();
        const auto parts = parse_pattern_string(pattern, options, as_is);
        if (!parts) {
            continue;
        }
        // NOTE: libstdc++'s engine lets "(.*)?" match empty where ECMAScript leaves the group
        // undefined (the conformance data covers that form).
        bool oracle_differs = false;
        for (const Part& part : *parts) {
            oracle_differs |= part.type == PartType::full_wildcard &&
                              part.modifier == PartModifier::optional && part.prefix.empty() &&
                              part.suffix.empty();
        }
        if (oracle_differs) {
            continue;
        }
        const auto matcher = ComponentMatcher::compile(*parts, options);
        ASSERT_TRUE(matcher) << pattern;
        const std::regex expression(regexp_text(*parts, options), std::regex::ECMAScript);
        for (const std::string& input : inputs) {
            std::smatch expected;
            const bool matches = std::regex_match(input, expected, expression);
            const auto groups = matcher->match(input);
            ASSERT_EQ(groups.has_value(), matches) << pattern << " on \"" << input << '"';
            for (std::size_t g = 0; matches && g < groups->size(); ++g) {
                const auto& actual = (*groups)[g];
                ASSERT_EQ(actual.has_value(), expected[g + 1].matched)
                    << pattern << " on \"" << input << "\", group " << g;
                if (actual) {
                    EXPECT_EQ(*actual, expected[g + 1].str()) << pattern << " on " << input;
                }
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace fendrel::base
