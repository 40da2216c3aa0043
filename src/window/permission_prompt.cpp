/*
 * Builds the question put to the user from the page's origin and the kind of permission it asks
 * for.
 */
#include "window/permission_prompt.hpp"

namespace fendrel::window {

namespace {

std::string_view wish(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::camera:
            return "use your camera";
        case PermissionKind::microphone:
            return "use your microphone";
        case PermissionKind::camera_and_microphone:
            return "use your camera and microphone";
        case PermissionKind::location:
            return "know your location";
        case PermissionKind::notifications:
            return "show notifications";
    }
    // Reached only by a value outside the enumeration; the sentence still reads whole.
    return "use a device";
}

}  // namespace

PermissionPrompt permission_prompt(std::string_view site, PermissionKind kind) {
    // "null" is how an opaque origin is serialised, so it names no site: "This page wants to know
    // your location."
    const std::string who = site.empty() || site == "null" ? "This page" : std::string(site);
    return {"Permission request", who + " wants to " + std::string(wish(kind)) + "."};
}

}  // namespace fendrel::window
