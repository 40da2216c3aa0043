#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/platform_profile.hpp"

// The path text operations of one system, as the path module hands them to pages: Windows rules
// on Windows, POSIX rules elsewhere.
namespace fendrel::bridge {

struct PathRules {
    std::string_view separator;
    // Between the entries of a path list.
    std::string_view delimiter;
    bool (*is_absolute)(std::string_view path);
    std::string (*normalize)(std::string_view path);
    std::string (*join)(std::span<const std::string> parts);
    // Resolves right to left until an absolute path forms; `current_directory` is asked only when
    // the parts do not make one on their own.
    std::string (*resolve)(std::span<const std::string> parts,
                           const std::function<std::string()>& current_directory);
    std::string (*dirname)(std::string_view path);
    std::string (*basename)(std::string_view path, std::string_view suffix);
    std::string (*extname)(std::string_view path);
};

const PathRules& windows_path_rules();
const PathRules& posix_path_rules();

// The rules of the system a platform profile describes.
inline const PathRules& path_rules_for(const PlatformProfile& platform) {
    return platform.os_name == kWindowsProfile.os_name ? windows_path_rules() : posix_path_rules();
}

// The rules of the system this program is built for.
inline const PathRules& native_path_rules() {
    return path_rules_for(this_platform());
}

}  // namespace fendrel::bridge
