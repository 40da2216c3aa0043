#include "window/linux/desktop_theme_watch.hpp"

#include <memory>
#include <string_view>

#include "platform/linux/session_bus.hpp"
#include "window/desktop_theme.hpp"

namespace fendrel::window::gtk {

namespace {

using platform::gtk::GObjectRef;
using platform::gtk::OwnedError;
using platform::gtk::OwnedString;
using platform::gtk::OwnedVariant;

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr std::string_view kAppearance = "org.freedesktop.appearance";
constexpr std::string_view kColorScheme = "color-scheme";
constexpr int kPortalTimeoutMs = 1000;
constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";
constexpr std::string_view kThemeName = "gtk-theme-name";

// The portal wraps the value in one or two variants, depending on the call.
std::optional<std::uint32_t> color_scheme_of(GVariant* value) {
    OwnedVariant inner(g_variant_ref(value));
    while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
        inner.reset(g_variant_get_variant(inner.get()));
    }
    if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
        return g_variant_get_uint32(inner.get());
    }
    return std::nullopt;
}

using ReadAnswer = std::function<void(GObject*, GAsyncResult*)>;

// Hands an asynchronous call's answer on to the callable it was started with, then frees that.
void answer_read(GObject* source, GAsyncResult* result, gpointer answer) {
    const std::unique_ptr<ReadAnswer> owned(static_cast<ReadAnswer*>(answer));
    (*owned)(source, result);
}

}  // namespace

std::shared_ptr<DesktopThemeWatch> DesktopThemeWatch::create(std::function<void(Theme)> changed) {
    auto watch = std::make_shared<DesktopThemeWatch>(Private{}, std::move(changed));
    // Once shared: the portal's answer is guarded by it.
    watch->watch_portal();
    watch->update();
    return watch;
}

DesktopThemeWatch::DesktopThemeWatch(Private, std::function<void(Theme)> changed)
    : changed_(std::move(changed)), settings_(gtk_settings_get_default()) {
    read_toolkit_preference(ToolkitSetting::both);
    if (settings_ != nullptr) {
        using platform::gtk::connect_signal;
        signals_.push_back(connect_signal(settings_, "notify::gtk-application-prefer-dark-theme",
                                          &on_toolkit_setting, this));
        signals_.push_back(
            connect_signal(settings_, "notify::gtk-theme-name", &on_toolkit_setting, this));
    }
}

void DesktopThemeWatch::watch_portal() {
    // Asked once, without waiting: start-up goes on meanwhile, and the answer, which usually
    // comes before the first window is shown, changes the theme if it differs. A desktop without
    // the portal answers at once that there is none. Without a session bus the toolkit's
    // settings are all there is: not a failure.
    bus_ = platform::gtk::session_bus();
    if (bus_) {
        subscription_ = platform::gtk::DbusSubscription(
            bus_, g_dbus_connection_signal_subscribe(
                      bus_.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &on_portal_signal, this, nullptr));
        read_portal();
    }
}

DesktopThemeWatch::~DesktopThemeWatch() {
    // The read still to come is given up; its answer, guarded, then reaches no watch.
    if (portal_read_) {
        g_cancellable_cancel(portal_read_.get());
    }
}

void DesktopThemeWatch::read_portal() {
    portal_read_ = GObjectRef<GCancellable>::adopt(g_cancellable_new());
    g_dbus_connection_call(
        bus_.get(), kPortalName, kPortalPath, kSettingsInterface, "Read",
        g_variant_new("(ss)", kAppearance.data(), kColorScheme.data()), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, portal_read_.get(), &answer_read,
        std::make_unique<ReadAnswer>(guarded(&DesktopThemeWatch::on_portal_read)).release());
}

void DesktopThemeWatch::on_portal_read(GObject* bus, GAsyncResult* result) {
    OwnedError failed;
    const OwnedVariant reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, failed.out()));
    // A desktop without the portal (or without its setting) answers with an error: the toolkit's
    // settings decide then. A change signalled meanwhile is newer than this answer.
    if (!reply || portal_signalled_) {
        return;
    }
    const OwnedVariant value(g_variant_get_child_value(reply.get(), 0));
    color_scheme_ = color_scheme_of(value.get());
    update();
}

void DesktopThemeWatch::read_toolkit_preference(ToolkitSetting which) {
    if (settings_ == nullptr) {
        return;
    }
    if (which != ToolkitSetting::theme_name) {
        gboolean prefers_dark = FALSE;
        g_object_get(settings_, kPreferDark, &prefers_dark, nullptr);
        desktop_prefers_dark_ = prefers_dark != FALSE;
    }
    if (which != ToolkitSetting::prefers_dark) {
        gchar* theme_name = nullptr;
        g_object_get(settings_, kThemeName.data(), &theme_name, nullptr);
        desktop_theme_name_ = platform::gtk::text_of(OwnedString(theme_name));
    }
}

void DesktopThemeWatch::on_portal_signal(GDBusConnection*, const char*, const char*, const char*,
                                         const char*, GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        return;
    }
    const char* space = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    const OwnedVariant owned(value);
    auto* watch = static_cast<DesktopThemeWatch*>(self);
    if (kAppearance == space && kColorScheme == key) {
        watch->portal_signalled_ = true;
        watch->color_scheme_ = color_scheme_of(value);
        watch->update();
    }
}

void DesktopThemeWatch::on_toolkit_setting(GObject*, GParamSpec* property, gpointer self) {
    auto* watch = static_cast<DesktopThemeWatch*>(self);
    if (watch->writing_) {
        return;
    }
    // Only the setting that changed is read again: the dark preference holds this watch's own
    // write once it has made one, which says nothing of the desktop when its theme changes.
    watch->read_toolkit_preference(std::string_view(g_param_spec_get_name(property)) == kThemeName
                                       ? ToolkitSetting::theme_name
                                       : ToolkitSetting::prefers_dark);
    watch->update();
}

void DesktopThemeWatch::update() {
    const Theme chosen = choose_desktop_theme({.color_scheme = color_scheme_,
                                               .toolkit_prefers_dark = desktop_prefers_dark_,
                                               .toolkit_theme_name = desktop_theme_name_});
    // The engine's preferred colour scheme follows the toolkit's dark preference.
    if (settings_ != nullptr) {
        gboolean now = FALSE;
        g_object_get(settings_, kPreferDark, &now, nullptr);
        const gboolean wanted = chosen == Theme::dark ? TRUE : FALSE;
        if (now != wanted) {
            writing_ = true;
            g_object_set(settings_, kPreferDark, wanted, nullptr);
            writing_ = false;
        }
    }
    if (chosen != current_) {
        current_ = chosen;
        if (changed_) {
            changed_(chosen);
        }
    }
}

}  // namespace fendrel::window::gtk
