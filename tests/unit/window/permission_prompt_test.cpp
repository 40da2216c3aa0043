/*
 * Checks the sentence a permission prompt shows for a site and the kind of access it asks for.
 */
#include "window/permission_prompt.hpp"

#include <gtest/gtest.h>

namespace fendrel::window {
namespace {

TEST(PermissionPrompt, NamesTheSiteAndWhatItWants) {
    // A site is named with its scheme and port as given. An opaque origin is written "null" and
    // would tell the user nothing, so it is worded as "This page", and so is an empty site.
    const std::tuple<std::string_view, PermissionKind, std::string_view> cases[] = {
        {"https://app.fendrel.org", PermissionKind::camera,
         "https://app.fendrel.org wants to use your camera."},
        {"https://app.fendrel.org", PermissionKind::microphone,
         "https://app.fendrel.org wants to use your microphone."},
        {"https://a.example:8443", PermissionKind::camera_and_microphone,
         "https://a.example:8443 wants to use your camera and microphone."},
        {"https://app.fendrel.org", PermissionKind::location,
         "https://app.fendrel.org wants to know your location."},
        {"https://app.fendrel.org", PermissionKind::notifications,
         "https://app.fendrel.org wants to show notifications."},
        {"null", PermissionKind::camera, "This page wants to use your camera."},
        {"", PermissionKind::location, "This page wants to know your location."},
    };
    for (const auto& [site, kind, message] : cases) {
        const PermissionPrompt prompt = permission_prompt(site, kind);
        EXPECT_EQ(prompt.message, message);
        // The title only has to be present; its wording is left open.
        EXPECT_FALSE(prompt.title.empty());
    }
}

}  // namespace
}  // namespace fendrel::window
