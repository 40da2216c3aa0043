#pragma once

#include <optional>
#include <string>

namespace fendrel::bridge {

// Folders of the user and the system that the path module resolves names to.
enum class KnownFolder {
    home,
    roaming_app_data,
    local_app_data,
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

// The platform seam of the path module; the Windows layer implements it. Paths are UTF-8.
class PathPlatform {
  public:
    virtual ~PathPlatform() = default;

    // None when the system has no such folder or cannot say where it is.
    virtual std::optional<std::string> known_folder(KnownFolder folder) const = 0;
    virtual std::optional<std::string> current_directory() const = 0;
};

}  // namespace fendrel::bridge
