#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <string>

namespace fendrel::platform {

base::Result<void> fill_random(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // getrandom may return fewer bytes than asked for large requests or on a signal.
        const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            return std::unexpected(
                base::Error("getrandom failed with errno " + std::to_string(code), code));
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace fendrel::platform
