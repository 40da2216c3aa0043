#include "window/linux/webkit/permission_dialog.hpp"

#include <optional>

#include "window/linux/gobject_ref.hpp"
#include "window/permission_prompt.hpp"

namespace fendrel::window::gtk {

namespace {

std::optional<PermissionKind> kind_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
        const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
        if (audio && video)
            return PermissionKind::camera_and_microphone;
        if (video)
            return PermissionKind::camera;
        if (audio)
            return PermissionKind::microphone;
        return std::nullopt;
    }
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return PermissionKind::location;
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return PermissionKind::notifications;
    return std::nullopt;
}

constexpr const char* kRequestKey = "fendrel-permission-request";

// A dialog that goes away unanswered (its window closed, or destroyed with its parent) refuses.
void refuse_unanswered(gpointer request) {
    webkit_permission_request_deny(static_cast<WebKitPermissionRequest*>(request));
    g_object_unref(request);
}

void on_response(GtkDialog* dialog, gint response, gpointer) {
    auto* request =
        static_cast<WebKitPermissionRequest*>(g_object_steal_data(G_OBJECT(dialog), kRequestKey));
    if (request != nullptr) {
        if (response == GTK_RESPONSE_ACCEPT)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        g_object_unref(request);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

bool ask_permission(GtkWindow* parent, WebKitPermissionRequest* request, const std::string& site) {
    const std::optional<PermissionKind> kind = kind_of(request);
    if (!kind)
        return false;
    const PermissionPrompt prompt = permission_prompt(site, *kind);
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Closing the dialog, Escape or the window going away all answer with a refusal.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    g_object_set_data_full(G_OBJECT(dialog), kRequestKey, g_object_ref(request),
                           &refuse_unanswered);
    connect_signal(dialog, "response", &on_response, nullptr);
    gtk_widget_show(dialog);
    return true;
}

}  // namespace fendrel::window::gtk
