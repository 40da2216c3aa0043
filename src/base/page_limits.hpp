#pragma once

#include <cstddef>
#include <string>

// How much a page may hand the shell at once. Generous for any real request, small enough that
// a page cannot make the shell allocate without bound.
namespace fendrel::base {

// The largest request body or posted message the shell reads: 64 MiB.
inline constexpr std::size_t kMaxPageData = std::size_t{64} * 1024 * 1024;

// The line written to the error stream when a posted message is dropped for its size.
std::string oversized_message_line(std::size_t size);
// Writes that line, for a web view host that drops such a message before the bridge sees it.
void write_oversized_message_line(std::size_t size);

}  // namespace fendrel::base
