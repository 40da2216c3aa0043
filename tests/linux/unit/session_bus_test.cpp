#include "platform/linux/session_bus.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fendrel::platform::gtk {
namespace {

namespace fs = std::filesystem;

// A user without a session bus, on an X display, where GLib would start one through
// dbus-launch: a stand-in of that command in the search path records whether it ran.
// Whether a process that is not our child has ended: gone, or left unreaped by its new parent.
bool ended(pid_t pid) {
    if (kill(pid, 0) != 0) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(") ");
    return state == std::string::npos || line.compare(state + 2, 1, "Z") == 0;
}

class SessionBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("fendrel-bus-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "bin");
        fs::create_directories(folder_ / "runtime");
        const fs::path launcher = folder_ / "bin" / "dbus-launch";
        std::ofstream(launcher) << "#!/bin/sh\ntouch '" << (folder_ / "launched").string()
                                << "'\nexit 1\n";
        fs::permissions(launcher, fs::perms::owner_all);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        setenv("DISPLAY", ":97", 1);
        setenv("PATH", ((folder_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    bool launched() const { return fs::exists(folder_ / "launched"); }

    fs::path folder_;
};

TEST_F(SessionBusTest, NoneWithoutStartingOne) {
    EXPECT_FALSE(session_bus());
    EXPECT_FALSE(launched()) << "dbus-launch was started";
}

// The bus of a desktop without the variable (a systemd user session) is the socket in the
// runtime folder.
TEST_F(SessionBusTest, TheRuntimeFoldersSocketIsTheUsersBus) {
    const std::string command = "dbus-daemon --session --fork --print-pid --address=unix:path=" +
                                (folder_ / "runtime" / "bus").string();
    FILE* daemon = popen(command.c_str(), "r");
    ASSERT_NE(daemon, nullptr);
    // The daemon prints its process id once it listens.
    char pid[32] = {};
    ASSERT_NE(std::fgets(pid, sizeof pid, daemon), nullptr);
    pclose(daemon);
    EXPECT_TRUE(session_bus());
    EXPECT_FALSE(launched()) << "dbus-launch was started";
    // The daemon removes its socket as it ends: the folder goes only once it has ended.
    const pid_t daemon_pid = std::atoi(pid);
    kill(daemon_pid, SIGTERM);
    for (int waited = 0; waited < 1000 && !ended(daemon_pid); ++waited) {
        usleep(10'000);
    }
    EXPECT_TRUE(ended(daemon_pid));
}

}  // namespace
}  // namespace fendrel::platform::gtk
