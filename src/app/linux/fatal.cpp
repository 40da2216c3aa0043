#include "app/linux/fatal.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/linux/threads.hpp"

namespace fendrel::app::gtk {

void write_fatal_report(std::string_view message, std::source_location where) {
    write_to_error_stream(fatal_report_line(current_thread_name(), message, where));
}

void exit_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The engine's helper processes end with their connection; no destructor of ours runs.
    _exit(code);
}

void fatal_exit(std::string_view message, std::source_location where) {
    write_fatal_report(message, where);
    exit_process(kFatalExitCode);
}

}  // namespace fendrel::app::gtk
