/*
 * Sorts a WebKit permission request into a kind the user can be asked about and passes the
 * question to ask_user, whose answer allows or denies the request. A request of no known kind is
 * left untouched and reported with false.
 */
#include "window/linux/webkit/permission_dialog.hpp"

#include <optional>

#include "platform/linux/glib_owners.hpp"
#include "window/linux/question_dialog.hpp"
#include "window/permission_prompt.hpp"

namespace fendrel::window::gtk {

namespace {

std::optional<PermissionKind> kind_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
        const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
        // Tested before the single devices, as a request for both would otherwise be asked about
        // as the camera alone.
        if (audio && video) {
            return PermissionKind::camera_and_microphone;
        }
        if (video) {
            return PermissionKind::camera;
        }
        if (audio) {
            return PermissionKind::microphone;
        }
        // A media request for neither device gets no question, like an unknown kind.
        return std::nullopt;
    }
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        return PermissionKind::location;
    }
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        return PermissionKind::notifications;
    }
    return std::nullopt;
}

}  // namespace

bool ask_permission(GtkWindow* parent, WebKitPermissionRequest* request, const std::string& site) {
    const std::optional<PermissionKind> kind = kind_of(request);
    if (!kind) {
        return false;
    }
    // The request is held until the user answers; an unanswered question refuses.
    ask_user(
        parent, permission_prompt(site, *kind),
        [held = platform::gtk::GObjectRef<WebKitPermissionRequest>::retain(request)](bool allowed) {
            if (allowed) {
                webkit_permission_request_allow(held.get());
            } else {
                webkit_permission_request_deny(held.get());
            }
        });
    // True says only that the question was put; the request is settled later, when the answer
    // comes.
    return true;
}

}  // namespace fendrel::window::gtk
