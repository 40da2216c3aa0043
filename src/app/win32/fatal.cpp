#include "app/win32/fatal.hpp"

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win32/threads.hpp"

namespace fendrel::app::win32 {

void write_fatal_report(std::string_view message, std::source_location where) {
    std::string line = "thread '" + current_thread_name() + "' failed at " + where.file_name() +
                       ":" + std::to_string(where.line()) + ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void write_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void exit_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
}

void fatal_exit(std::string_view message, std::source_location where) {
    write_fatal_report(message, where);
    exit_process(kFatalExitCode);
}

}  // namespace fendrel::app::win32
