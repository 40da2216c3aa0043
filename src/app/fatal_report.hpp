#pragma once

#include <source_location>
#include <string>
#include <string_view>

// The report of a failure that ends the process, and the exit codes, the same on every platform.
namespace fendrel::app {

inline constexpr int kFatalExitCode = 101;

// "thread '<name>' failed at <file>:<line>: <message>", with its line break.
std::string fatal_report_line(std::string_view thread_name, std::string_view message,
                              std::source_location where);

// The report line of the calling thread, on standard error.
void write_fatal_report(std::string_view message,
                        std::source_location where = std::source_location::current());

// One line on standard error as it stands.
void write_error_line(std::string_view line);

// The terminate handler: "thread '<name>' ended by an uncaught exception: <what>", then the end
// with the fatal exit code, as for any other fatal failure.
[[noreturn]] void report_uncaught_exception() noexcept;

// Reports and ends the process with the fatal exit code.
[[noreturn]] void fatal_exit(std::string_view message,
                             std::source_location where = std::source_location::current());

}  // namespace fendrel::app
