/*
 * Keeps an exclusive flock on a file in the data folder while the object owning its descriptor
 * lives. A move leaves -1 behind, so one object closes the descriptor, which lets go of the lock;
 * the file itself stays on disk.
 */
#include "app/linux/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace fendrel::app::gtk {

base::Result<InstanceLock> InstanceLock::acquire(const std::filesystem::path& folder) {
    std::error_code created;
    // An error here is not returned directly: without the folder, the open below fails and reports
    // its errno.
    std::filesystem::create_directories(folder, created);
    const std::filesystem::path file = folder / "fendrel.lock";
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        const int code = errno;
        return std::unexpected(base::Error(
            "cannot open the lock file " + file.string() + ": " + std::strerror(code), code));
    }
    // Takes ownership before flock, so the error returns below also close the descriptor.
    InstanceLock lock(descriptor);
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EWOULDBLOCK) {
            return std::unexpected(base::Error(
                "Fendrel is already running with the data folder " + folder.string(), code));
        }
        return std::unexpected(
            base::Error("cannot lock " + file.string() + ": " + std::strerror(code), code));
    }
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // A lock already held is given up before the other's descriptor is taken over.
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

}  // namespace fendrel::app::gtk
