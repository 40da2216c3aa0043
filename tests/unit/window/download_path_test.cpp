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
    for (const auto& [suggested, expected] : cases) {
        EXPECT_EQ(safe_download_name(suggested), expected) << suggested;
    }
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

TEST(DownloadPath, LongNamesAreCutToTheLimitKeepingTheirExtension) {
    const std::filesystem::path folder = "/home/user/Downloads";
    std::set<std::filesystem::path> taken;
    auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };
    const auto name_of = [&](std::string_view suggested) {
        const auto path = unused_download_path(folder, suggested, exists);
        EXPECT_TRUE(path) << suggested;
        taken.insert(*path);
        const std::u8string name = path->filename().u8string();
        EXPECT_LE(name.size(), kMaxFileNameBytes) << suggested;
        return std::string(name.begin(), name.end());
    };

    const std::string long_stem(300, 'x');
    EXPECT_EQ(name_of(long_stem + ".pdf"), std::string(251, 'x') + ".pdf");
    // The numbered copy is cut further, so that its number fits too.
    EXPECT_EQ(name_of(long_stem + ".pdf"), std::string(247, 'x') + " (2).pdf");
    // A character of several bytes is never split: "é" is two.
    std::string accented;
    for (int i = 0; i < 200; ++i) {
        accented += "\xC3\xA9";
    }
    EXPECT_EQ(name_of(accented + ".csv"), accented.substr(0, 250) + ".csv");
    // An "extension" as long as a name is cut with it.
    EXPECT_EQ(name_of("a." + long_stem), ("a." + long_stem).substr(0, 255));
    // A name within the limit stays as it is.
    EXPECT_EQ(name_of(std::string(251, 'y') + ".pdf"), std::string(251, 'y') + ".pdf");
    // A smaller limit, as some file systems have.
    const auto short_limit = unused_download_path(folder, long_stem + ".tar.gz", exists, 20);
    ASSERT_TRUE(short_limit);
    EXPECT_EQ(short_limit->filename(), std::string(17, 'x') + ".gz");
}

TEST(DownloadPath, GivesUpWhenEveryNumberIsTaken) {
    auto always = [](const std::filesystem::path&) { return true; };
    EXPECT_FALSE(unused_download_path("/tmp", "x.txt", always));
}

}  // namespace
}  // namespace fendrel::window
