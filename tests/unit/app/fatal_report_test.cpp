// The one line a failure that ends the process leaves on standard error.
#include "app/fatal_report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fendrel::app {
namespace {

TEST(FatalReport, NamesTheThreadThePlaceAndTheMessage) {
    const std::source_location here = std::source_location::current();
    EXPECT_EQ(fatal_report_line("main", "Fendrel failed to start: no window", here),
              "thread 'main' failed at " + std::string(here.file_name()) + ":" +
                  std::to_string(here.line()) + ": Fendrel failed to start: no window\n");
    EXPECT_EQ(kFatalExitCode, 101);
}

}  // namespace
}  // namespace fendrel::app
