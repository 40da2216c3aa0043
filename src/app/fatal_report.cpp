/*
 * Builds the text of a failure report, sends it to the error stream and ends the process with
 * kFatalExitCode. The two ways out, fatal_exit and the terminate handler, write their line first,
 * since neither regains control from platform::exit_process.
 */
#include "app/fatal_report.hpp"

#include <exception>

#include "platform/process.hpp"

namespace fendrel::app {

std::string fatal_report_line(std::string_view thread_name, std::string_view message,
                              std::source_location where) {
    std::string line = "thread '";
    line += thread_name;
    line += "' failed at ";
    line += where.file_name();
    line += ':';
    line += std::to_string(where.line());
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

void write_fatal_report(std::string_view message, std::source_location where) {
    platform::write_to_error_stream(
        fatal_report_line(platform::current_thread_name(), message, where));
}

void write_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    platform::write_to_error_stream(text);
}

void report_uncaught_exception() noexcept {
    std::string line =
        "thread '" + platform::current_thread_name() + "' ended by an uncaught exception";
    // The pointer is null when terminate was called with no exception in flight; the line then
    // ends without a cause.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrown to reach what(). A thrown value of another type, such as an int, ends in
            // the empty handler, which adds nothing but keeps it from leaving this noexcept
            // function.
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            line += ": ";
            line += exception.what();
        } catch (...) {
        }
    }
    write_error_line(line);
    platform::exit_process(kFatalExitCode);
}

void fatal_exit(std::string_view message, std::source_location where) {
    write_fatal_report(message, where);
    platform::exit_process(kFatalExitCode);
}

}  // namespace fendrel::app
