/*
 * Writes one-line failure reports to standard error and ends the process without unwinding; a
 * fatal exit sends its report before the process goes.
 */
#include "app/win32/fatal.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win32/threads.hpp"

namespace fendrel::app::win32 {

void write_fatal_report(std::string_view message, std::source_location where) {
    write_to_error_stream(fatal_report_line(current_thread_name(), message, where));
}

void write_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    write_to_error_stream(text);
}

void exit_process(int code) {
    // ExitProcess bypasses the C runtime's exit(), so text still in the stdio buffers is written
    // out first.
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
}

void fatal_exit(std::string_view message, std::source_location where) {
    write_fatal_report(message, where);
    exit_process(kFatalExitCode);
}

}  // namespace fendrel::app::win32
