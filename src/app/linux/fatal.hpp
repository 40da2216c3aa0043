#pragma once

#include <source_location>
#include <string_view>

#include "app/fatal_report.hpp"

// The end of the process: the report on standard error and the exit code, as on every platform.
namespace fendrel::app::gtk {

// One line on standard error: the calling thread's name, where the failure arose, and the
// message.
void write_fatal_report(std::string_view message,
                        std::source_location where = std::source_location::current());

// Flushes the standard streams and ends the process at once; nothing is torn down.
[[noreturn]] void exit_process(int code);

// Reports and ends the process with the fatal exit code.
[[noreturn]] void fatal_exit(std::string_view message,
                             std::source_location where = std::source_location::current());

}  // namespace fendrel::app::gtk
