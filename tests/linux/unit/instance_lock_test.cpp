#include "app/linux/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fendrel::app::gtk {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("fendrel-lock-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                  "com.fendrel.desktop";
        fs::remove_all(folder_.parent_path());
    }
    void TearDown() override { fs::remove_all(folder_.parent_path()); }

    // Whether another process can take the lock now: what a second start of the program sees.
    bool another_process_can_lock() const {
        const pid_t child = fork();
        if (child == 0) {
            _exit(InstanceLock::acquire(folder_) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path folder_;
};

TEST_F(InstanceLockTest, OneHolderPerDataFolderUntilItGoes) {
    auto first = InstanceLock::acquire(folder_);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_TRUE(first->held());
    EXPECT_TRUE(fs::exists(folder_ / "fendrel.lock"));  // the missing folder was made
    EXPECT_FALSE(another_process_can_lock());

    // Within the process too: a second open file of the same lock is refused, with the words a
    // second start reports.
    const auto second = InstanceLock::acquire(folder_);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(),
              "Fendrel is already running with the data folder " + folder_.string());

    // Moving the lock keeps it held; letting go frees it for the next start.
    InstanceLock moved = std::move(*first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(another_process_can_lock());
    moved = InstanceLock();
    EXPECT_TRUE(another_process_can_lock());
}

TEST_F(InstanceLockTest, AFolderThatCannotHoldTheLockFileIsAnError) {
    fs::create_directories(folder_.parent_path());
    std::ofstream(folder_.string()) << "a file where the folder should be";
    const auto lock = InstanceLock::acquire(folder_);
    ASSERT_FALSE(lock);
    EXPECT_TRUE(lock.error().message().starts_with("cannot open the lock file "))
        << lock.error().message();
}

}  // namespace
}  // namespace fendrel::app::gtk
