// The one line a failure that ends the process leaves on standard error.
#include "app/fatal_report.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/process.hpp"

namespace fendrel::app {
namespace {

TEST(FatalReport, NamesTheThreadThePlaceAndTheMessage) {
    const std::source_location here = std::source_location::current();
    EXPECT_EQ(fatal_report_line("main", "Fendrel failed to start: no window", here),
              "thread 'main' failed at " + std::string(here.file_name()) + ":" +
                  std::to_string(here.line()) + ": Fendrel failed to start: no window\n");
    EXPECT_EQ(kFatalExitCode, 101);
}

// An exception that escapes a thread's work ends the process with one line and the fatal exit
// code; one that is no standard exception is named as uncaught all the same.
TEST(FatalReportDeathTest, UncaughtExceptionEndsTheProcessWithOneLine) {
    const auto escape = [](auto thrown) {
        std::set_terminate(report_uncaught_exception);
        std::thread([thrown] {
            platform::name_current_thread("worker");
            throw thrown;
        }).join();
    };
    EXPECT_EXIT(escape(std::runtime_error("the register is locked")),
                testing::ExitedWithCode(kFatalExitCode),
                "^thread 'worker' ended by an uncaught exception: the register is locked\n$");
    EXPECT_EXIT(escape(42), testing::ExitedWithCode(kFatalExitCode),
                "^thread 'worker' ended by an uncaught exception\n$");
}

}  // namespace
}  // namespace fendrel::app
