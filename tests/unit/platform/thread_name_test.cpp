// Thread names: kept whole for reports, given to the system's tools, and on Linux never the main
// thread's, whose name is the process's own in ps, top and pgrep.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/process.hpp"

namespace fendrel::platform {
namespace {

#if defined(__linux__)
std::string comm_of(const std::string& path) {
    std::ifstream file(path);
    std::string name;
    std::getline(file, name);
    return name;
}
#endif

TEST(ThreadName, TheMainThreadsNameIsKeptForReportsOnly) {
#if defined(__linux__)
    const std::string process_name = comm_of("/proc/self/comm");
#endif
    name_current_thread("main");
    EXPECT_EQ(current_thread_name(), "main");
#if defined(__linux__)
    EXPECT_EQ(comm_of("/proc/self/comm"), process_name);
    EXPECT_NE(process_name, "main");
#endif
}

TEST(ThreadName, AnotherThreadIsNamedForTheSystemToo) {
    std::string kept;
    std::string seen;
    std::thread([&] {
        name_current_thread("a worker with a long name");
        kept = current_thread_name();
#if defined(__linux__)
        seen = comm_of("/proc/thread-self/comm");
#endif
    }).join();
    EXPECT_EQ(kept, "a worker with a long name");
#if defined(__linux__)
    // The system keeps 15 bytes.
    EXPECT_EQ(seen, "a worker with a");
#endif
}

}  // namespace
}  // namespace fendrel::platform
