#include "app/linux/shell_application.hpp"

namespace fendrel::app::gtk {

namespace {

constexpr const char* kTokenKey = "fendrel-activation-token";

struct ShellApplication {
    GtkApplication parent;
};

struct ShellApplicationClass {
    GtkApplicationClass parent_class;
};

// The toolkit's type machinery: its one-time registration is its own.
G_DEFINE_TYPE(ShellApplication, shell_application, GTK_TYPE_APPLICATION)

// Runs in a second start, on its way to the running instance: the toolkit's platform data, with
// the launcher's token as the startup id the toolkit there raises the window with.
void add_platform_data(GApplication* application, GVariantBuilder* builder) {
    G_APPLICATION_CLASS(shell_application_parent_class)->add_platform_data(application, builder);
    const auto* token =
        static_cast<const char*>(g_object_get_data(G_OBJECT(application), kTokenKey));
    if (token != nullptr) {
        g_variant_builder_add(builder, "{sv}", "desktop-startup-id", g_variant_new_string(token));
    }
}

void shell_application_class_init(ShellApplicationClass* type) {
    G_APPLICATION_CLASS(type)->add_platform_data = &add_platform_data;
}

void shell_application_init(ShellApplication*) {}

}  // namespace

platform::gtk::OwnedString take_activation_token() {
    const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
    if (token == nullptr) {
        return nullptr;
    }
    const char* startup_id = g_getenv("DESKTOP_STARTUP_ID");
    platform::gtk::OwnedString taken;
    if (*token != '\0' && g_utf8_validate(token, -1, nullptr) &&
        (startup_id == nullptr || *startup_id == '\0')) {
        taken.reset(g_strdup(token));
    }
    g_unsetenv("XDG_ACTIVATION_TOKEN");
    return taken;
}

platform::gtk::GObjectRef<GtkApplication> make_shell_application(
    const std::string& identifier, GApplicationFlags flags,
    platform::gtk::OwnedString activation_token) {
    if (!g_application_id_is_valid(identifier.c_str())) {
        return {};
    }
    auto application = platform::gtk::GObjectRef<GtkApplication>::adopt(
        GTK_APPLICATION(g_object_new(shell_application_get_type(), "application-id",
                                     identifier.c_str(), "flags", flags, nullptr)));
    if (activation_token) {
        g_object_set_data_full(G_OBJECT(application.get()), kTokenKey, activation_token.release(),
                               &g_free);
    }
    return application;
}

}  // namespace fendrel::app::gtk
