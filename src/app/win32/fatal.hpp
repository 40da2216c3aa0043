#pragma once

#include <source_location>
#include <string_view>

#include "app/fatal_report.hpp"
#include "base/error.hpp"

// The end of the process: the report on standard error and the exit code.
namespace fendrel::app::win32 {

// One line on standard error: the calling thread's name, where the failure arose, and the
// message.
void write_fatal_report(std::string_view message,
                        std::source_location where = std::source_location::current());

// One line on standard error as it stands.
void write_error_line(std::string_view line);

// Flushes standard output and ends the process at once; nothing is torn down.
[[noreturn]] void exit_process(int code);

// Reports and ends the process with the fatal exit code.
[[noreturn]] void fatal_exit(std::string_view message,
                             std::source_location where = std::source_location::current());

}  // namespace fendrel::app::win32
