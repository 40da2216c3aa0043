#include "platform/linux/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace fendrel::platform::gtk {

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

base::Error failure(const std::filesystem::path& folder, std::string_view what, int code) {
    return base::Error("cannot make the folder " + folder.string() +
                           " private: " + std::string(what) + ": " + std::strerror(code),
                       code);
}

}  // namespace

base::Result<void> make_private_folder(const std::filesystem::path& folder) {
    std::error_code failed;
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), failed);
    }
    if (failed) {
        return std::unexpected(failure(folder, "its parent cannot be created", failed.value()));
    }
    if (mkdir(folder.c_str(), kOwnerOnly) != 0 && errno != EEXIST) {
        return std::unexpected(failure(folder, "it cannot be created", errno));
    }

    // A folder made earlier, by this program or another, may be open to others.
    struct stat status{};
    if (stat(folder.c_str(), &status) != 0) {
        return std::unexpected(failure(folder, "it cannot be read", errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::unexpected(failure(folder, "it is not a folder", ENOTDIR));
    }
    if ((status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != kOwnerOnly &&
        chmod(folder.c_str(), kOwnerOnly) != 0) {
        return std::unexpected(failure(folder, "its mode cannot be changed", errno));
    }
    return {};
}

}  // namespace fendrel::platform::gtk
