/*
 * Gives the user a throwaway home folder, then checks two layers over it: the paths KnownFolders
 * reports for each folder kind, and the application folders PathModule derives from them. SetUp
 * writes the folder tree and sets the environment before a test constructs KnownFolders, and that
 * order matters because GLib keeps the values it first reads. The tests share nothing but the home
 * path, which TearDown removes.
 */
#include "app/linux/known_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bridge/modules/path_module.hpp"

namespace fendrel::app::gtk {
namespace {

namespace fs = std::filesystem;

// A home of its own with the XDG variables pointing into it, set before GLib first reads them
// (each test case runs in a process of its own).
class KnownFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("fendrel-folders-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_ / "config");
        // GLib takes the user folders from this file in the configuration home and expands $HOME
        // itself. Two folders are named, with unusual names, so a guessed default such as
        // Downloads would not pass, and the music folder stays unset.
        std::ofstream(home_ / "config" / "user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home_); }

    fs::path home_;
};

TEST_F(KnownFoldersTest, TheFreeDesktopFoldersOfTheUser) {
    const KnownFolders folders;
    using K = bridge::KnownFolder;
    // Both application data kinds expect the same data home, since the XDG folders make no
    // difference between roaming and local data.
    const struct {
        K folder;
        fs::path expected;
    } cases[] = {
        {K::home, home_},
        {K::config, home_ / "config"},
        {K::roaming_app_data, home_ / "data"},
        {K::local_app_data, home_ / "data"},
        {K::cache, home_ / "cache"},
        {K::downloads, home_ / "Fetched"},
        {K::documents, home_ / "Papers"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folders.known_folder(c.folder), c.expected.string())
            << static_cast<int>(c.folder);
    }
    // A user folder the user never named is unknown, not made up.
    EXPECT_EQ(folders.known_folder(K::music), std::nullopt);
    // The program's own folder, and the working directory.
    EXPECT_EQ(folders.known_folder(K::executable_folder),
              fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(folders.current_directory(), fs::current_path().string());
}

TEST_F(KnownFoldersTest, ThePathModuleNamesTheApplicationsFoldersWithPosixRules) {
    // The module appends this identifier to the base folder, so appConfig becomes
    // config/com.fendrel.desktop under the home; logs go one level deeper, inside the data folder.
    bridge::PathModule module("com.fendrel.desktop", std::make_shared<const KnownFolders>());
    const struct {
        const char* directory;
        fs::path expected;
    } cases[] = {
        {"appConfig", home_ / "config" / "com.fendrel.desktop"},
        {"appData", home_ / "data" / "com.fendrel.desktop"},
        {"appCache", home_ / "cache" / "com.fendrel.desktop"},
        {"appLog", home_ / "data" / "com.fendrel.desktop" / "logs"},
    };
    for (const auto& c : cases) {
        const auto folder = module.resolve_directory(c.directory);
        ASSERT_TRUE(folder) << c.directory << ": " << folder.error().message();
        EXPECT_EQ(*folder, c.expected.string()) << c.directory;
    }
}

}  // namespace
}  // namespace fendrel::app::gtk
