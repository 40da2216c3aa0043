#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The thread names kept for reports, shared by both platforms' process implementations. Read by
// the stack-overflow handlers, so nothing here allocates.
namespace fendrel::platform::thread_report {

// Keeps the calling thread's name, cut to the room kept for it.
void keep_name(std::string_view name);

// Writes "\nthread '<name>' has overflowed its stack\n" into `line`, cut to its size; returns
// the length written.
std::size_t overflow_line(std::span<char> line);

}  // namespace fendrel::platform::thread_report
