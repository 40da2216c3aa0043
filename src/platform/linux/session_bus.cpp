#include "platform/linux/session_bus.hpp"

#include <sys/stat.h>

#include <string>

namespace fendrel::platform::gtk {

namespace {

bool session_bus_named() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
    struct stat found{};
    return stat(socket.c_str(), &found) == 0 && S_ISSOCK(found.st_mode);
}

}  // namespace

GObjectRef<GDBusConnection> session_bus() {
    if (!session_bus_named()) {
        return {};
    }
    OwnedError no_bus;
    return GObjectRef<GDBusConnection>::adopt(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, no_bus.out()));
}

}  // namespace fendrel::platform::gtk
