#include "platform/process.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/thread_report.hpp"

namespace fendrel::platform {

namespace {

// Written before any overflow, read by the overflow handlers without allocating.
thread_local std::array<char, 64> kept_thread_name{};

}  // namespace

void thread_report::keep_name(std::string_view name) {
    // One char is held back for the terminator, so a name of 70 bytes is cut to 63.
    const std::size_t length = std::min(name.size(), kept_thread_name.size() - 1);
    std::copy_n(name.begin(), length, kept_thread_name.begin());
    kept_thread_name[length] = '\0';
}

std::size_t thread_report::overflow_line(std::span<char> line) {
    std::size_t at = 0;
    auto put = [&](const char* text) {
        for (; *text != '\0' && at < line.size(); ++text) {
            line[at++] = *text;
        }
    };
    put("\nthread '");
    put(kept_thread_name[0] != '\0' ? kept_thread_name.data() : "<unnamed>");
    put("' has overflowed its stack\n");
    return at;
}

std::string current_thread_name() {
    return kept_thread_name[0] != '\0' ? std::string(kept_thread_name.data()) : "<unnamed>";
}

void write_to_error_stream(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace fendrel::platform
