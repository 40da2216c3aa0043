/*
 * Compiles glob patterns and holds them against texts they must and must not match. Most tests
 * fill a table of GlobCase rows and hand each to check, which compiles the pattern once and tries
 * both lists; malformed patterns go straight to Glob::compile, since they yield nothing to match
 * with. The cases fix three rules: the whole text must match, letter case counts, and the unit is
 * a UTF-8 character, not a byte.
 */
#include "base/glob.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::base {
namespace {

struct GlobCase {
    std::string_view pattern;
    std::vector<std::string_view> matching;
    std::vector<std::string_view> not_matching;
};

void check(const GlobCase& c) {
    const Result<Glob> glob = Glob::compile(c.pattern);
    // A pattern that does not compile ends only this call, so the caller's loop goes on to its
    // next row.
    ASSERT_TRUE(glob) << c.pattern << ": " << glob.error().message();
    EXPECT_EQ(glob->source(), c.pattern);
    for (std::string_view text : c.matching) {
        EXPECT_TRUE(glob->matches(text)) << '"' << c.pattern << "\" should match \"" << text << '"';
    }
    for (std::string_view text : c.not_matching) {
        EXPECT_FALSE(glob->matches(text))
            << '"' << c.pattern << "\" should not match \"" << text << '"';
    }
}

TEST(Glob, PlainLabelMatchesOnlyItself) {
    check({"main", {"main"}, {"main2", "", "Main", "MAIN", "mai", "xmain", "main ", " main"}});
    check({"", {""}, {"a", " "}});
}

TEST(Glob, Wildcards) {
    // The last row has no "b" to find after a long run of "a", so a matcher that tried every way
    // to share the run among four stars would take very long to say no.
    const GlobCase cases[] = {
        {"*", {"", "main", "a*b", "with space"}, {}},
        {"**", {"", "main", "a/b"}, {}},
        {"main*", {"main", "main2", "main-window"}, {"mai", "xmain"}},
        {"*main", {"main", "the-main"}, {"main2"}},
        {"m*n", {"mn", "main", "mxxn", "mnn"}, {"m", "main2", "nm"}},
        {"a*b*c", {"abc", "aXbYc", "abbc", "acbc", "abcbc"}, {"ab", "acb", "abcd"}},
        {"a**b", {"ab", "axyzb"}, {"a", "ba"}},
        {"?", {"a", "?", "*", "\xC3\xA9"}, {"", "ab"}},  // one character, even a two-byte one
        {"??", {"ab", "\xC3\xA9x"}, {"a", "\xC3\xA9", "abc"}},
        {"main-?", {"main-1", "main-x"}, {"main-", "main-10"}},
        {"*?", {"a", "ab"}, {""}},
        {"?*?", {"ab", "abc"}, {"a"}},
        {"a*a*a*a*b", {"aaaab", "aaaaaaaab"}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}},
    };
    for (const GlobCase& c : cases) {
        check(c);
    }
}

TEST(Glob, BracketClasses) {
    // An escaped "-" is a plain member: "[a\-z]" holds three characters, not the range. Members
    // are whole characters too, so the lone lead byte \xC3 does not match a class of two-byte
    // ones.
    const GlobCase cases[] = {
        {"[abc]", {"a", "b", "c"}, {"d", "", "ab", "A"}},
        {"win[0-9]", {"win0", "win5", "win9"}, {"win", "wina", "win10"}},
        {"[a-cx-z]", {"a", "b", "c", "x", "z"}, {"d", "w"}},
        {"[!a]", {"b", "Z", "!"}, {"a", "", "bb"}},
        {"[^a]", {"b"}, {"a"}},
        {"[!a-z]*", {"A", "1abc", "-"}, {"abc", ""}},
        {"[]]", {"]"}, {"[", "a"}},  // "]" first is itself
        {"[!]]", {"a", "["}, {"]"}},
        {"[a-]", {"a", "-"}, {"b"}},      // "-" last is itself
        {"[-a]", {"a", "-"}, {"b"}},      // "-" first is itself
        {"[*?]", {"*", "?"}, {"a", ""}},  // wildcards are literal inside a class
        {"[\\]]", {"]"}, {"\\"}},
        {"[a\\-z]", {"a", "-", "z"}, {"b", "y"}},
        {"[\xC3\xA9\xC3\xA8]", {"\xC3\xA9", "\xC3\xA8"}, {"e", "\xC3"}},
    };
    for (const GlobCase& c : cases) {
        check(c);
    }
}

TEST(Glob, BackslashEscapes) {
    const GlobCase cases[] = {
        {"\\*", {"*"}, {"a", "", "**"}},      {"a\\?b", {"a?b"}, {"axb"}},
        {"\\[abc]", {"[abc]"}, {"a"}},        {"\\\\", {"\\"}, {"\\\\", ""}},
        {"\\m\\a\\i\\n", {"main"}, {"Main"}},
    };
    for (const GlobCase& c : cases) {
        check(c);
    }
}

TEST(Glob, RefusesMalformedPatterns) {
    // "[]" and "[!]" are still open, because a "]" in first place is a member, and in "[\]" the
    // backslash takes the closing bracket. "[z-a]" is a range that runs backwards.
    const std::string_view cases[] = {
        "[", "[abc", "main[", "[!", "[^", "[]", "[!]", "[a-", "[\\]", "[z-a]", "trailing\\",
    };
    for (std::string_view pattern : cases) {
        const Result<Glob> glob = Glob::compile(pattern);
        EXPECT_FALSE(glob) << '"' << pattern << "\" compiled";
        if (!glob) {
            // The message must quote the pattern, so that a reader can tell which one was refused.
            EXPECT_NE(glob.error().message().find(pattern), std::string::npos);
        }
    }
}

TEST(Glob, InvalidUtf8InTheTextIsOneCharacterPerByte) {
    check({"?", {"\xFF"}, {"\xFF\xFE"}});
    check({"a\xFF", {"a\xFF"}, {"a\xFE", "a"}});
    // A stray Latin-1 byte is not the character of the same number.
    check({"\xC3\xA9", {"\xC3\xA9"}, {"\xE9"}});
    // The other way round: a stray byte in the pattern stands for that byte alone, not for the
    // character U+00E9.
    check({"\xE9", {"\xE9"}, {"\xC3\xA9"}});
}

}  // namespace
}  // namespace fendrel::base
