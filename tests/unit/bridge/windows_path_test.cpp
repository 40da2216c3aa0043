/*
 * Runs the windows_path functions over tables of input and expected text, one row at a time. The
 * checks are non-fatal and print the row's input, so a failing row does not hide the ones after
 * it. Each backslash is doubled because the strings are ordinary C++ literals. Only resolve
 * depends on a working directory, and it gets one as a function, which keeps the results
 * independent of the machine and drive the test runs on.
 */
#include "bridge/modules/windows_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fendrel::bridge::windows_path {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

// A .. cannot climb above a root, so C:\..\..\x gives C:\x, but a drive without a root keeps the
// part it cannot cancel: in C:a\..\..\b the first .. removes a, the second stays, and the result
// is C:..\b.
TEST(WindowsPath, Normalize) {
    const Case cases[] = {
        {"", "."},
        {"/", "\\"},
        {"a", "a"},
        {"C:", "C:."},
        {"C:\\", "C:\\"},
        {"C:/a/b/../c/./d", "C:\\a\\c\\d"},
        {"C:a\\..\\..\\b", "C:..\\b"},
        {"C:\\..\\..\\x", "C:\\x"},
        {"a//b\\\\c/", "a\\b\\c\\"},
        {"../../x", "..\\..\\x"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\dir\\..\\file", "\\\\server\\share\\file"},
        {"//server/share/", "\\\\server\\share\\"},
        {"./", ".\\"},
        {"a/..", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize(c.input), c.expected) << c.input;
    }
}

TEST(WindowsPath, Join) {
    struct JoinCase {
        std::vector<std::string> parts;
        std::string expected;
    };
    // Empty parts add nothing, and no parts at all give the current directory, a single dot.
    const JoinCase cases[] = {
        {{}, "."},
        {{"", ""}, "."},
        {{"C:\\Users", "me", "..", "you"}, "C:\\Users\\you"},
        {{"a", "/b", "c/"}, "a\\b\\c\\"},
        // Joining must not make a UNC path out of separators at the front.
        {{"\\", "\\server", "share"}, "\\server\\share"},
        {{"//server", "share"}, "\\\\server\\share\\"},
        {{"\\\\\\x", "y"}, "\\x\\y"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(join(c.parts), c.expected) << ::testing::PrintToString(c.parts);
    }
}

TEST(WindowsPath, Resolve) {
    struct ResolveCase {
        std::vector<std::string> parts;
        std::string expected;
    };
    // The working directory is on drive C, so C:rel lands below it while D:rel starts at the root
    // of D. A part with a root but no drive, such as \top, takes only the drive from it.
    const auto cwd = [] { return std::string("C:\\work\\records"); };
    const ResolveCase cases[] = {
        {{}, "C:\\work\\records"},
        {{"a", "b"}, "C:\\work\\records\\a\\b"},
        {{"D:\\data", "x", "..", "y"}, "D:\\data\\y"},
        {{"C:\\a", "D:\\b", "c"}, "D:\\b\\c"},
        {{"\\top", "x"}, "C:\\top\\x"},
        {{"D:rel"}, "D:\\rel"},
        {{"C:rel"}, "C:\\work\\records\\rel"},
        {{"\\\\server\\share\\a", "..\\b"}, "\\\\server\\share\\b"},
        {{"C:\\x", "\\\\server\\share"}, "\\\\server\\share\\"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(resolve(c.parts, cwd), c.expected) << ::testing::PrintToString(c.parts);
    }
}

TEST(WindowsPath, AbsoluteDirnameBasenameExtname) {
    EXPECT_TRUE(is_absolute("C:\\x"));
    EXPECT_TRUE(is_absolute("C:/x"));
    EXPECT_TRUE(is_absolute("\\x"));
    EXPECT_TRUE(is_absolute("//server"));
    EXPECT_FALSE(is_absolute("C:x"));
    EXPECT_FALSE(is_absolute("C:"));
    EXPECT_FALSE(is_absolute("x\\y"));
    EXPECT_FALSE(is_absolute(""));

    const Case dirnames[] = {
        {"C:\\a\\b.txt", "C:\\a"},
        {"C:\\a", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:a", "C:"},
        {"a\\b\\", "a"},
        {"a", "."},
        {"", "."},
        {"\\", "\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\x", "\\\\server\\share\\"},
    };
    for (const Case& c : dirnames) {
        EXPECT_EQ(dirname(c.input), c.expected) << c.input;
    }

    const Case basenames[] = {
        {"C:\\a\\b.txt", "b.txt"},
        {"C:\\a\\", "a"},
        {"C:", ""},
        {"C:x", "x"},
        {"", ""},
        {"a/b/c", "c"},
    };
    for (const Case& c : basenames) {
        EXPECT_EQ(basename(c.input), c.expected) << c.input;
    }
    EXPECT_EQ(basename("C:\\a\\b.txt", ".txt"), "b");
    // A suffix equal to the whole name is not cut off when a directory stands before it. When it
    // equals the whole path, as in the x.txt check below, the result is empty.
    EXPECT_EQ(basename("C:\\a\\b.txt", "b.txt"), "b.txt");
    EXPECT_EQ(basename("C:\\a\\b.txt\\", ".txt"), "b");
    EXPECT_EQ(basename("x.txt", "x.txt"), "");

    // A dot counts only inside the last part and not at its start: .profile has no extension, and
    // neither has a.b\c.
    const Case extnames[] = {
        {"C:\\a\\b.txt", ".txt"},
        {"archive.tar.gz", ".gz"},
        {".profile", ""},
        {"name.", "."},
        {"a.b\\c", ""},
        {"..", ""},
        {"C:.x", ""},
        {"file.md\\", ".md"},
    };
    for (const Case& c : extnames) {
        EXPECT_EQ(extname(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace fendrel::bridge::windows_path
