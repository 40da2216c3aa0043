/*
 * Checks that make_private_folder leaves a folder with mode 0700, whether it has to be made or
 * already exists with other permissions, and that it reports an error when a file is in the way.
 * Each test works below a root of its own, emptied before and removed after.
 */
#include "platform/linux/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fendrel::platform::gtk {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison
    // with 0700 also fails if one of those is set.
    return status.st_mode & 07777;
}

class PrivateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("fendrel-private-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PrivateFolder, NewFolderAndItsMissingParentsAreMade) {
    const fs::path folder = root_ / "share" / "com.fendrel.desktop";
    ASSERT_TRUE(make_private_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    // Parents are ordinary folders: only the last one holds the browser's state.
    EXPECT_TRUE(fs::is_directory(root_ / "share"));
}

TEST_F(PrivateFolder, AnOpenFolderIsTightenedAndItsContentsKept) {
    const fs::path folder = root_ / "data";
    fs::create_directories(folder);
    std::ofstream(folder / "cookies.sqlite") << "kept";
    // Mode 0500 lacks the owner's write bit, so the call must add permissions as well as remove
    // them: the result is exactly 0700, not the old mode with bits masked off.
    for (const mode_t open : {0755u, 0777u, 0711u, 0500u}) {
        // chmod sets the mode exactly, where a mode given at creation would be cut by the umask.
        ASSERT_EQ(chmod(folder.c_str(), open), 0);
        ASSERT_TRUE(make_private_folder(folder)) << std::oct << open;
        EXPECT_EQ(mode_of(folder), 0700u) << std::oct << open;
        EXPECT_TRUE(fs::exists(folder / "cookies.sqlite"));
    }
}

TEST_F(PrivateFolder, SomethingElseInItsPlaceIsAnError) {
    const fs::path file = root_ / "data";
    std::ofstream(file) << "not a folder";
    const auto made = make_private_folder(file);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().message().find("is not a folder"), std::string::npos)
        << made.error().message();

    // A parent that is a file cannot hold the folder.
    const auto below = make_private_folder(file / "inner");
    ASSERT_FALSE(below);
    // The message has to name the path of the file in the way, so the user can tell what to move.
    EXPECT_NE(below.error().message().find(file.string()), std::string::npos);
}

}  // namespace
}  // namespace fendrel::platform::gtk
