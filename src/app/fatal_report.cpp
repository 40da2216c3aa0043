#include "app/fatal_report.hpp"

#include <cstdio>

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

void write_to_error_stream(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace fendrel::app
