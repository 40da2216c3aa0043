// The pathname of a pattern whose protocol is not special is canonicalised as an opaque path:
// "?" and "#" in it are pattern text, never the start of a query or fragment.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/url_pattern.hpp"
#include "base/url_pattern_canonicalize.hpp"

namespace fendrel::base {
namespace {

TEST(UrlPatternOpaquePathname, CanonicalisingKeepsQuestionMarkAndHash) {
    struct Case {
        std::string_view value;
        std::string_view canonical;
    };
    const Case cases[] = {
        {"#.", "#."},       {"a?b#c", "a?b#c"}, {"?", "?"},
        {"#", "#"},         {"##??", "##??"},   {"\x01#\x01", "%01#%01"},
        {"a #b", "a%20#b"},  // a space before "?" or "#" is encoded, as at the end of a path
        {"a b ", "a b "},   {"/x y?", "/x y?"}, {"\xFF#", "%EF%BF%BD#"},
    };
    for (const Case& c : cases) {
        const Result<std::string> canonical =
            url_pattern_detail::canonicalize_opaque_pathname(c.value);
        ASSERT_TRUE(canonical) << c.value << ": " << canonical.error().message();
        EXPECT_EQ(*canonical, c.canonical) << c.value;
    }
}

// Found by the fuzzer: a group whose text starts with "#" lost that text, so the pattern's own
// pathname compiled again to a different pattern.
TEST(UrlPatternOpaquePathname, GroupStartingWithHashSurvivesRecompiling) {
    struct Case {
        std::string_view constructor;
        std::string_view pathname;
    };
    const Case cases[] = {
        {"ittp{r}?://{*.}?eqa/*{#.}?\x01"
         "e",
         "/*{#.}?%01e"},
        {"ittp{s}?:{#/}?*\x01.e", "{#/}?*%01.e"},
    };
    for (const Case& c : cases) {
        const Result<UrlPattern> pattern = UrlPattern::compile(c.constructor);
        ASSERT_TRUE(pattern) << c.constructor << ": " << pattern.error().message();
        EXPECT_EQ(pattern->pathname(), c.pathname) << c.constructor;

        UrlPatternInit init;
        init.protocol = pattern->protocol();
        init.pathname = pattern->pathname();
        const Result<UrlPattern> again = UrlPattern::compile(init);
        ASSERT_TRUE(again) << pattern->pathname() << ": " << again.error().message();
        EXPECT_EQ(again->pathname(), pattern->pathname());
    }
}

TEST(UrlPatternOpaquePathname, MatchesOnlyTheHashAndQuestionMarkItHolds) {
    UrlPatternInit init;
    init.protocol = "data";
    init.pathname = "a{#b}?";
    const Result<UrlPattern> pattern = UrlPattern::compile(init);
    ASSERT_TRUE(pattern) << pattern.error().message();
    const std::pair<std::string_view, bool> cases[] = {
        {"a#b", true}, {"a", true}, {"a#c", false}, {"a?b", false}, {"a#", false}};
    for (const auto& [pathname, matches] : cases) {
        UrlPatternInit input;
        input.protocol = "data";
        input.pathname = std::string(pathname);
        const Result<bool> tested = pattern->test(input);
        ASSERT_TRUE(tested) << pathname << ": " << tested.error().message();
        EXPECT_EQ(*tested, matches) << pathname;
    }
}

}  // namespace
}  // namespace fendrel::base
