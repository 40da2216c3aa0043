#include "bridge/modules/posix_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::bridge::posix_path {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(PosixPath, Normalize) {
    const Case cases[] = {
        {"", "."},
        {"/", "/"},
        {"//", "/"},
        {"a/./b/../c", "a/c"},
        {"/../../x", "/x"},
        {"../../x", "../../x"},
        {"a/..", "."},
        {"./", "./"},
        {"a//b///c/", "a/b/c/"},
        // A backslash is part of a name here.
        {"a\\b/../c", "c"},
        {"C:\\x", "C:\\x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize(c.input), c.expected) << c.input;
    }
}

TEST(PosixPath, JoinAndResolve) {
    struct ListCase {
        std::vector<std::string> parts;
        std::string joined;
        std::string resolved;  // from the current directory "/work/here"
    };
    // The two functions part ways on absolute parts and trailing slashes: {"/a", "/b"} joins to
    // "/a/b" but resolves to "/b", and {"/", "x/"} keeps its last slash only when joined. {"a",
    // "..", "..", "c"} joins to "../c", which from "/work/here" is "/work/c".
    const ListCase cases[] = {
        {{}, ".", "/work/here"},
        {{"", ""}, ".", "/work/here"},
        {{"a", "b"}, "a/b", "/work/here/a/b"},
        {{"/a", "/b"}, "/a/b", "/b"},
        {{"a", "..", "..", "c"}, "../c", "/work/c"},
        {{"/", "x/"}, "/x/", "/x"},
        {{"/a", "b", "../../../.."}, "/", "/"},
    };
    const auto current = [] { return std::string("/work/here"); };
    for (const ListCase& c : cases) {
        EXPECT_EQ(join(c.parts), c.joined) << testing::PrintToString(c.parts);
        EXPECT_EQ(resolve(c.parts, current), c.resolved) << testing::PrintToString(c.parts);
    }
    // The current directory is asked only when the parts make no absolute path.
    bool asked = false;
    // "/y" makes the path absolute, so "x" before it is dropped and only "z" is added.
    const std::vector<std::string> absolute{"x", "/y", "z"};
    EXPECT_EQ(resolve(absolute,
                      [&] {
                          asked = true;
                          return std::string("/work");
                      }),
              "/y/z");
    EXPECT_FALSE(asked);
    // Unknown: the result stays relative, which the module refuses.
    EXPECT_EQ(resolve(std::vector<std::string>{"a"}, [] { return std::string(); }), "a");
}

TEST(PosixPath, AbsoluteDirnameBasenameExtname) {
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute("C:\\a"));
    EXPECT_FALSE(is_absolute(""));

    const Case dirnames[] = {{"", "."},       {"/", "/"},    {"a", "."},         {"/a", "/"},
                             {"/a/b/", "/a"}, {"//a", "//"}, {"a/b//c", "a/b/"}, {"a\\b", "."}};
    for (const Case& c : dirnames) {
        EXPECT_EQ(dirname(c.input), c.expected) << c.input;
    }

    struct NameCase {
        std::string path;
        std::string suffix;
        std::string expected;
    };
    const NameCase names[] = {
        {"/a/b.txt", "", "b.txt"},
        {"/a/b.txt", ".txt", "b"},
        {"/a/b/", "", "b"},
        {"b.txt", "b.txt", ""},
        {"/a/.txt", ".txt", ".txt"},
        {"a\\b.txt", "", "a\\b.txt"},
        {"/", "", ""},
    };
    for (const NameCase& c : names) {
        EXPECT_EQ(basename(c.path, c.suffix), c.expected) << c.path << " " << c.suffix;
    }

    const Case extensions[] = {{"a.txt", ".txt"},  {"a.tar.gz", ".gz"}, {".bashrc", ""},
                               {"a.", "."},        {"a/b.c/d", ""},     {"..", ""},
                               {"/x/y.md/", ".md"}};
    for (const Case& c : extensions) {
        EXPECT_EQ(extname(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace fendrel::bridge::posix_path
