#pragma once

#include <string>
#include <string_view>

// What the user is asked when a page wants a device or a service of the system.
namespace fendrel::window {

enum class PermissionKind { camera, microphone, camera_and_microphone, location, notifications };

struct PermissionPrompt {
    std::string title;    // the window title of the question
    std::string message;  // names the site and what it wants
};

// `site` is the page's origin ("https://app.fendrel.org"); a page without one reads as
// "This page".
PermissionPrompt permission_prompt(std::string_view site, PermissionKind kind);

}  // namespace fendrel::window
