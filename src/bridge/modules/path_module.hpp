#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/module.hpp"
#include "bridge/modules/path_platform.hpp"
#include "bridge/modules/path_rules.hpp"

namespace fendrel::bridge {

// "path": path texts with the system's rules, and the folders the application may use.
class PathModule final : public Module {
  public:
    // `identifier` names the application's own folders; without a platform no folder and no
    // current directory is known.
    PathModule(std::string identifier, std::shared_ptr<const PathPlatform> platform,
               const PathRules& rules = native_path_rules());

    std::string_view name() const override;
    std::optional<PageScript> page_script() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

    // The folder a directory name stands for ("appData", "home", …).
    base::Result<std::string> resolve_directory(std::string_view directory) const;

  private:
    std::string identifier_;
    std::shared_ptr<const PathPlatform> platform_;
    const PathRules& rules_;
};

}  // namespace fendrel::bridge
