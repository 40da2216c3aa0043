#pragma once

#include <source_location>
#include <string>
#include <string_view>

// The report of a failure that ends the process, the same on every platform.
namespace fendrel::app {

inline constexpr int kFatalExitCode = 101;

// "thread '<name>' failed at <file>:<line>: <message>", with its line break.
std::string fatal_report_line(std::string_view thread_name, std::string_view message,
                              std::source_location where);

// Writes the text to standard error at once: the process may end right after.
void write_to_error_stream(std::string_view text);

}  // namespace fendrel::app
