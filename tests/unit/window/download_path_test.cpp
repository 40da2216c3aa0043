#include "window/download_path.hpp"

#include <gtest/gtest.h>

#include <set>

namespace fendrel::window {
namespace {

TEST(DownloadPath, SuggestedNamesAreReducedToAPlainFileName) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"register.pdf", "register.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {"bell\a\nname.csv", "bellname.csv"},
        {"..", "download"},
        {"", "download"},
        {"dir/", "download"},
        {"trailing.", "trailing"},
    };
    for (const auto& [suggested, expected] : cases)
        EXPECT_EQ(safe_download_name(suggested), expected) << suggested;
}

TEST(DownloadPath, AnExistingFileIsNeverTheTarget) {
    const std::filesystem::path folder = "/home/user/Downloads";
    std::set<std::filesystem::path> taken;
    auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };

    EXPECT_EQ(unused_download_path(folder, "baptisms.csv", exists), folder / "baptisms.csv");
    taken.insert(folder / "baptisms.csv");
    EXPECT_EQ(unused_download_path(folder, "baptisms.csv", exists), folder / "baptisms (2).csv");
    taken.insert(folder / "baptisms (2).csv");
    EXPECT_EQ(unused_download_path(folder, "baptisms.csv", exists), folder / "baptisms (3).csv");
    // Without an extension the number goes at the end.
    taken.insert(folder / "README");
    EXPECT_EQ(unused_download_path(folder, "README", exists), folder / "README (2)");
    // A hostile name still lands inside the folder.
    EXPECT_EQ(unused_download_path(folder, "../../.profile", exists), folder / "profile");
}

TEST(DownloadPath, GivesUpWhenEveryNumberIsTaken) {
    auto always = [](const std::filesystem::path&) { return true; };
    EXPECT_FALSE(unused_download_path("/tmp", "x.txt", always));
}

}  // namespace
}  // namespace fendrel::window
