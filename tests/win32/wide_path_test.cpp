#include "platform/win32/wide_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/system_error.hpp"

namespace fendrel::platform::win32 {
namespace {

TEST(WidePath, AbsoluteOnlyWithDriveOrServerAndRoot) {
    for (const wchar_t* absolute : {L"C:\\", L"c:/data", L"\\\\server\\share", L"//server/share"}) {
        EXPECT_TRUE(is_absolute_path(absolute)) << to_utf8(absolute);
    }
    for (const wchar_t* relative :
         {L"", L"C:", L"C:data", L"\\data", L"/data", L"data\\x", L"\\\\"}) {
        EXPECT_FALSE(is_absolute_path(relative)) << to_utf8(relative);
    }
}

TEST(WidePath, JoinsAsTheSystemReadsTheParts) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* relative;
        const wchar_t* joined;
    };
    // A separator is added only where the folder lacks one, and existing slashes stay as written.
    // "C:" takes none, since "C:\ana" would be rooted while "C:ana" is drive-relative.
    for (const auto& c : std::vector<Case>{
             {L"C:\\Users\\ana", L"com.fendrel.desktop", L"C:\\Users\\ana\\com.fendrel.desktop"},
             {L"C:\\Users\\ana\\", L"a/b", L"C:\\Users\\ana\\a/b"},
             {L"C:\\Users\\ana", L"D:\\Other", L"D:\\Other"},
             {L"C:\\Users\\ana", L"\\\\server\\share\\x", L"\\\\server\\share\\x"},
             // A root without a drive keeps the folder's drive or server.
             {L"C:\\Users\\ana", L"\\Data", L"C:\\Data"},
             {L"\\\\server\\share\\x", L"/Data", L"\\\\server/Data"},
             // A drive-relative part on the same drive continues the folder; on another one it
             // stands alone.
             {L"C:\\Users", L"c:ana", L"C:\\Users\\ana"},
             {L"C:\\Users", L"D:ana", L"D:ana"},
             {L"C:", L"ana", L"C:ana"},
             {L"", L"ana", L"ana"},
         }) {
        EXPECT_EQ(join_path(c.folder, c.relative), c.joined)
            << to_utf8(c.folder) << " + " << to_utf8(c.relative);
    }
}

TEST(WidePath, ComponentsIgnoreSeparatorFormAndDots) {
    const std::vector<std::wstring> data_app{L"C:", L"\\", L"Data", L"app"};
    for (const wchar_t* same : {L"C:\\Data\\app", L"C:/Data/app", L"C:\\Data\\app\\",
                                L"C:\\Data\\\\app", L"C:\\.\\Data\\app"}) {
        EXPECT_EQ(path_components(same), data_app) << to_utf8(same);
    }
    // Drive-relative and rooted paths differ from each other and from the absolute one.
    EXPECT_EQ(path_components(L"C:Data\\app"), (std::vector<std::wstring>{L"C:", L"Data", L"app"}));
    EXPECT_EQ(path_components(L"\\Data\\app"), (std::vector<std::wstring>{L"\\", L"Data", L"app"}));
    EXPECT_EQ(path_components(L"//server/share/x"),
              (std::vector<std::wstring>{L"\\\\server", L"\\", L"share", L"x"}));
}

}  // namespace
}  // namespace fendrel::platform::win32
