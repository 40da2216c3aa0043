#pragma once

#include <optional>
#include <string>

namespace fendrel::bridge {

// Folders of the user and the system that the path module resolves names to.
enum class KnownFolder {
    home,
    // The user's settings: the roaming application data on Windows, XDG_CONFIG_HOME elsewhere.
    config,
    // The user's data that follows them: roaming application data; XDG_DATA_HOME.
    roaming_app_data,
    // The user's data of this machine: local application data; XDG_DATA_HOME.
    local_app_data,
    // Data that can be made again: local application data; XDG_CACHE_HOME.
    cache,
    desktop,
    documents,
    downloads,
    pictures,
    music,
    videos,
    public_documents,
    templates,
    temp,
    executable_folder,
};

// The platform seam of the path module; each platform's shell implements it. Paths are UTF-8.
class PathPlatform {
  public:
    virtual ~PathPlatform() = default;

    // None when the system has no such folder or cannot say where it is.
    virtual std::optional<std::string> known_folder(KnownFolder folder) const = 0;
    virtual std::optional<std::string> current_directory() const = 0;
};

}  // namespace fendrel::bridge
