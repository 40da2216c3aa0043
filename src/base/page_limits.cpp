/*
 * Builds and prints the notice for a dropped page message, giving its size and the limit; the
 * flush pushes it out at once.
 */
#include "base/page_limits.hpp"

#include <cstdio>

namespace fendrel::base {

std::string oversized_message_line(std::size_t size) {
    return "a page message of " + std::to_string(size) + " bytes was dropped: the limit is " +
           std::to_string(kMaxPageData) + " bytes";
}

void write_oversized_message_line(std::size_t size) {
    const std::string line = oversized_message_line(size) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace fendrel::base
