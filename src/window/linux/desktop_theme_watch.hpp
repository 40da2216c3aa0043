#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/callback_owner.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/window_interface.hpp"

// The desktop's light or dark preference, watched live: the freedesktop colour-scheme setting
// through the desktop portal where one answers, else the toolkit's own dark preference. The
// chosen theme is applied to the toolkit, which the web engine's preferred colour scheme follows.
namespace fendrel::window::gtk {

class DesktopThemeWatch final : public base::CallbackOwner<DesktopThemeWatch> {
    struct Private {};

  public:
    // `changed` runs on the main thread whenever the chosen theme changes.
    static std::shared_ptr<DesktopThemeWatch> create(std::function<void(Theme)> changed);

    DesktopThemeWatch(Private, std::function<void(Theme)> changed);
    DesktopThemeWatch(const DesktopThemeWatch&) = delete;
    DesktopThemeWatch& operator=(const DesktopThemeWatch&) = delete;
    ~DesktopThemeWatch();

    Theme current() const { return current_; }

  private:
    static void on_portal_signal(GDBusConnection*, const char* sender, const char* path,
                                 const char* interface, const char* signal, GVariant* parameters,
                                 gpointer self);
    static void on_toolkit_setting(GObject* settings, GParamSpec* property, gpointer self);
    void on_portal_read(GObject* bus, GAsyncResult* result);

    enum class ToolkitSetting { prefers_dark, theme_name, both };

    // Watches the portal's setting, where there is a session bus, and reads it once.
    void watch_portal();
    void read_portal();
    void read_toolkit_preference(ToolkitSetting which);
    void update();

    std::function<void(Theme)> changed_;
    platform::gtk::GObjectRef<GDBusConnection> bus_;
    GtkSettings* settings_ = nullptr;
    std::optional<std::uint32_t> color_scheme_;
    // The one read of the portal's setting, cancelled if this watch goes first.
    platform::gtk::GObjectRef<GCancellable> portal_read_;
    bool portal_signalled_ = false;
    // The desktop's own values, kept apart from the preference this watch writes.
    bool desktop_prefers_dark_ = false;
    std::string desktop_theme_name_;
    bool writing_ = false;
    Theme current_ = Theme::light;
    // Last: ended before anything the handlers read goes.
    platform::gtk::DbusSubscription subscription_;
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
