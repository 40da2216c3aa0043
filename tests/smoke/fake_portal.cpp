// A stand-in for the desktop portal's settings: answers the colour-scheme setting and announces
// each change. Prints "ready" once it owns its name; every number read on standard input
// becomes the new colour scheme. Test code only.
//   fake_portal INITIAL_COLOR_SCHEME
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
// GDBus checks incoming calls against this description before on_call runs, so the arguments there
// are known to be two strings. A new method or signal has to be described here as well as handled.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)";

// State shared by the callbacks. It lives in main's frame, and they run on the main loop's thread,
// so it needs no lock.
struct Portal {
    guint32 color_scheme = 0;
    GDBusConnection* bus = nullptr;
};

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    const auto* portal = static_cast<Portal*>(data);
    const char* space = nullptr;
    const char* key = nullptr;
    // The & borrows both strings from parameters, so they are not freed here.
    g_variant_get(parameters, "(&s&s)", &space, &key);
    if (std::string_view(method) != "Read" ||
        std::string_view(space) != "org.freedesktop.appearance" ||
        std::string_view(key) != "color-scheme") {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.portal.Error.NotFound", "no such setting");
        // An invocation may be answered just once, so the error must not fall through to the value
        // below.
        return;
    }
    // Read wraps the value in a second variant, as the real portal does.
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(portal->color_scheme))));
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    gchar* line = nullptr;
    // End of input, or a read error, ends the program with success; closing its standard input is
    // thus the way to stop it.
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        std::exit(0);
    }
    // Stored before the signal goes out, so a Read prompted by the signal sees the new value.
    // Parsing stops at the line break: "1\n" gives 1, and a line that does not start with a number
    // gives 0.
    portal->color_scheme = static_cast<guint32>(std::strtoul(line, nullptr, 10));
    g_free(line);
    // A null destination broadcasts the signal. The v in the format wraps the number once here,
    // unlike the double wrapping in Read's answer.
    g_dbus_connection_emit_signal(
        portal->bus, nullptr, kPath, kInterface, "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                      g_variant_new_uint32(portal->color_scheme)),
        nullptr);
    // Emitting only queues the message; the flush waits until it has been written out.
    g_dbus_connection_flush_sync(portal->bus, nullptr, nullptr);
    return G_SOURCE_CONTINUE;
}

void on_name(GDBusConnection*, const char*, gpointer) {
    std::puts("ready");
    // Standard output is buffered in full when it is a pipe, so without the flush a waiting parent
    // would not see the line.
    std::fflush(stdout);
}

// GLib also calls this when the name could not be had in the first place, so a second portal on
// the bus ends here instead of waiting in the queue.
void on_name_lost(GDBusConnection*, const char*, gpointer) {
    std::fputs("fake_portal: the portal's name is taken\n", stderr);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    Portal portal;
    portal.color_scheme = argc > 1 ? static_cast<guint32>(std::strtoul(argv[1], nullptr, 10)) : 0;
    portal.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (portal.bus == nullptr) {
        std::fputs("fake_portal: no session bus\n", stderr);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The two nulls are the property getter and setter; the interface describes no properties.
    const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so whoever reads "ready" can call
    // Read at once.
    g_dbus_connection_register_object(portal.bus, kPath, node->interfaces[0], &vtable, &portal,
                                      nullptr, nullptr);
    g_bus_own_name_on_connection(portal.bus, "org.freedesktop.portal.Desktop",
                                 G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_name_lost, nullptr,
                                 nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &portal);
    // Nothing quits this loop; the process leaves through the exit calls in on_input and
    // on_name_lost.
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
