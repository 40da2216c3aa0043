#include "base/semver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::base {
namespace {

using Identifiers = std::vector<std::string>;

TEST(SemVer, ParsesTheShellsOwnVersion) {
    const Result<SemVer> version = SemVer::parse("1.1.0");
    ASSERT_TRUE(version) << version.error().message();
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->minor, 1u);
    EXPECT_EQ(version->patch, 0u);
    EXPECT_TRUE(version->pre_release.empty());
    EXPECT_TRUE(version->build.empty());
    EXPECT_EQ(version->to_string(), "1.1.0");
}

TEST(SemVer, ParsesValidVersions) {
    struct Case {
        std::string_view text;
        std::uint64_t major, minor, patch;
        Identifiers pre_release, build;
    };
    const Case cases[] = {
        {"0.0.0", 0, 0, 0, {}, {}},
        {"10.20.30", 10, 20, 30, {}, {}},
        {"1.0.0-alpha", 1, 0, 0, {"alpha"}, {}},
        {"1.0.0-alpha.1", 1, 0, 0, {"alpha", "1"}, {}},
        {"1.0.0-0.3.7", 1, 0, 0, {"0", "3", "7"}, {}},
        {"1.0.0-x.7.z.92", 1, 0, 0, {"x", "7", "z", "92"}, {}},
        {"1.0.0-x-y-z.--", 1, 0, 0, {"x-y-z", "--"}, {}},
        {"1.0.0--", 1, 0, 0, {"-"}, {}},
        {"1.0.0-0a", 1, 0, 0, {"0a"}, {}},  // alphanumeric, so a leading zero is fine
        {"1.0.0-alpha+001", 1, 0, 0, {"alpha"}, {"001"}},
        {"1.0.0+20130313144700", 1, 0, 0, {}, {"20130313144700"}},
        {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}},
        {"1.0.0+21AF26D3----117B344092BD", 1, 0, 0, {}, {"21AF26D3----117B344092BD"}},
        {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, {}, {}},
        {"1.0.0-99999999999999999999999", 1, 0, 0, {"99999999999999999999999"}, {}},
    };
    for (const Case& c : cases) {
        const Result<SemVer> version = SemVer::parse(c.text);
        ASSERT_TRUE(version) << c.text << ": " << version.error().message();
        EXPECT_EQ(version->major, c.major) << c.text;
        EXPECT_EQ(version->minor, c.minor) << c.text;
        EXPECT_EQ(version->patch, c.patch) << c.text;
        EXPECT_EQ(version->pre_release, c.pre_release) << c.text;
        EXPECT_EQ(version->build, c.build) << c.text;
        EXPECT_EQ(version->to_string(), c.text);
    }
}

TEST(SemVer, RefusesInvalidVersions) {
    const std::string_view cases[] = {
        "",
        "1",
        "1.2",
        "1.2.3.4",
        "v1.2.3",
        " 1.2.3",
        "1.2.3 ",
        "01.2.3",
        "1.02.3",
        "1.2.03",
        "1..3",
        "1.2.",
        ".2.3",
        "-1.2.3",
        "+1.2.3",
        "1.+2.3",
        "1.2.3-",
        "1.2.3+",
        "1.2.3-+build",
        "1.2.3-alpha.",
        "1.2.3-.alpha",
        "1.2.3-alpha..1",
        "1.2.3+build..1",
        "1.2.3-01",
        "1.2.3-alpha.00",
        "1.2.3-alpha_beta",
        "1.2.3+build+again",
        "1.2.3-\xC3\xA9",
        "18446744073709551616.0.0",  // one past 64 bits
        "1.99999999999999999999.0",
        "a.b.c",
    };
    for (std::string_view text : cases) {
        const Result<SemVer> version = SemVer::parse(text);
        EXPECT_FALSE(version) << '"' << text << "\" parsed as " << version->to_string();
    }
}

SemVer must_parse(std::string_view text) {
    Result<SemVer> version = SemVer::parse(text);
    EXPECT_TRUE(version) << text;
    return version.value_or(SemVer{});
}

TEST(SemVer, PrecedenceFollowsTheReferenceChain) {
    const std::string_view chain[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.0.1-0",
        "1.0.1",       "1.1.0",         "1.9.0",
        "1.10.0",      "2.0.0",         "10.0.0",
    };
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        for (std::size_t j = 0; j < std::size(chain); ++j) {
            EXPECT_EQ(compare_precedence(must_parse(chain[i]), must_parse(chain[j])), i <=> j)
                << chain[i] << " vs " << chain[j];
        }
    }
}

TEST(SemVer, PrecedenceDetails) {
    struct Case {
        std::string_view lower, higher;
    };
    const Case cases[] = {
        {"1.0.0-1", "1.0.0-a"},   // numeric below alphanumeric
        {"1.0.0-9", "1.0.0-10"},  // numbers, not text
        {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"},  // beyond 64 bits
        {"1.0.0-B", "1.0.0-a"},          // ASCII order: upper case first
        {"1.0.0-a-b", "1.0.0-ab"},       // '-' sorts before letters
        {"1.0.0-rc.1", "1.0.0-rc.1.0"},  // longer list higher when the rest is equal
        {"2.0.0-alpha", "2.0.0"},
        {"1.2.3", "2.0.0-alpha"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_precedence(must_parse(c.lower), must_parse(c.higher)),
                  std::strong_ordering::less)
            << c.lower << " < " << c.higher;
        EXPECT_EQ(compare_precedence(must_parse(c.higher), must_parse(c.lower)),
                  std::strong_ordering::greater)
            << c.higher << " > " << c.lower;
    }
}

TEST(SemVer, BuildMetadataIsIgnoredByPrecedenceButNotByEquality) {
    const SemVer plain = must_parse("1.0.0-alpha");
    const SemVer with_build = must_parse("1.0.0-alpha+001");
    const SemVer other_build = must_parse("1.0.0-alpha+exp.sha.5114f85");
    EXPECT_EQ(compare_precedence(plain, with_build), std::strong_ordering::equal);
    EXPECT_EQ(compare_precedence(with_build, other_build), std::strong_ordering::equal);
    EXPECT_NE(plain, with_build);
    EXPECT_NE(with_build, other_build);
    EXPECT_EQ(with_build, must_parse("1.0.0-alpha+001"));
}

}  // namespace
}  // namespace fendrel::base
