#pragma once

#include "bridge/modules/path_platform.hpp"

// The user's and the system's folders on a free desktop (the XDG user directories).
namespace fendrel::app::gtk {

class KnownFolders final : public bridge::PathPlatform {
  public:
    std::optional<std::string> known_folder(bridge::KnownFolder folder) const override;
    std::optional<std::string> current_directory() const override;
};

}  // namespace fendrel::app::gtk
