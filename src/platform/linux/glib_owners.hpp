#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

// Owners of what GLib hands out: every reference, string, error and signal connection of the
// Linux build is released by one of these, never by hand.
namespace fendrel::platform::gtk {

// One strong reference to a GObject, released with its owner.
template <class T>
class GObjectRef {
  public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a "transfer full" result).
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of its own (for "transfer none" results and floating widgets).
    static GObjectRef retain(T* object) {
        if (object != nullptr) {
            g_object_ref_sink(G_OBJECT(object));
        }
        return GObjectRef(object);
    }

    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr) {
            g_object_ref(G_OBJECT(object_));
        }
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() { reset(); }

    void reset() {
        if (T* old = std::exchange(object_, nullptr)) {
            g_object_unref(G_OBJECT(old));
        }
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// Memory GLib allocated, freed with the function GLib names for it.
template <auto Free>
struct GlibFree {
    template <class T>
    void operator()(T* pointer) const {
        Free(pointer);
    }
};
template <class T, auto Free>
using GlibOwned = std::unique_ptr<T, GlibFree<Free>>;

using OwnedString = GlibOwned<gchar, g_free>;
using OwnedStrings = GlibOwned<gchar*, g_strfreev>;
using OwnedVariant = GlibOwned<GVariant, g_variant_unref>;
using OwnedBytes = GlibOwned<GBytes, g_bytes_unref>;

// The text of an owned string, empty when there is none.
inline std::string text_of(const OwnedString& owned) {
    return owned ? std::string(owned.get()) : std::string();
}

// A GError a call may fill, freed with its owner.
class OwnedError {
  public:
    OwnedError() = default;
    OwnedError(const OwnedError&) = delete;
    OwnedError& operator=(const OwnedError&) = delete;
    ~OwnedError() {
        if (error_ != nullptr) {
            g_error_free(error_);
        }
    }
    // For the call's GError** argument; the error it may hold already is freed first.
    GError** out() {
        g_clear_error(&error_);
        return &error_;
    }
    explicit operator bool() const { return error_ != nullptr; }
    const GError* get() const { return error_; }
    std::string message() const {
        return error_ != nullptr ? std::string(error_->message) : std::string("unknown error");
    }

  private:
    GError* error_ = nullptr;
};

// A signal handler that is disconnected when its owner goes, unless the object went first.
class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : id_(id) {
        g_weak_ref_init(&instance_, instance);
    }
    SignalConnection(SignalConnection&& other) noexcept { take(other); }
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            take(other);
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() {
        disconnect();
        g_weak_ref_clear(&instance_);
    }

    void disconnect() {
        if (id_ == 0) {
            return;
        }
        if (auto* instance = static_cast<GObject*>(g_weak_ref_get(&instance_))) {
            if (g_signal_handler_is_connected(instance, id_)) {
                g_signal_handler_disconnect(instance, id_);
            }
            g_object_unref(instance);
        }
        id_ = 0;
        g_weak_ref_set(&instance_, nullptr);
    }

  private:
    // Moves `other`'s connection here; `other` is left with none.
    void take(SignalConnection& other) {
        id_ = std::exchange(other.id_, 0);
        auto* instance = static_cast<GObject*>(g_weak_ref_get(&other.instance_));
        g_weak_ref_set(&instance_, instance);
        if (instance != nullptr) {
            g_object_unref(instance);
        }
        g_weak_ref_set(&other.instance_, nullptr);
    }

    GWeakRef instance_{};
    gulong id_ = 0;
};

// Whether a handler runs before the object's own one or after it (and then only if that left
// the signal unhandled, for signals that stop when handled).
enum class HandlerOrder { before_object, after_object };

// Connects a handler of the signal's own signature to the owner's `data`; G_CALLBACK's cast is
// the toolkit's idiom.
template <class Handler>
[[nodiscard]] SignalConnection connect_signal(gpointer instance, const char* signal,
                                              Handler handler, gpointer data,
                                              HandlerOrder order = HandlerOrder::before_object) {
    const gulong id = g_signal_connect_data(
        instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
        order == HandlerOrder::after_object ? G_CONNECT_AFTER : GConnectFlags{});
    return SignalConnection(instance, id);
}

namespace detail {

template <auto Member>
struct MemberHandler;

// The signal's C handler for a member function that takes the signal's arguments: the
// connection's data is the object it is called on.
template <class Class, class Result, class... Arguments, Result (Class::*Member)(Arguments...)>
struct MemberHandler<Member> {
    using Owner = Class;
    static Result call(Arguments... arguments, gpointer owner) {
        return (static_cast<Class*>(owner)->*Member)(arguments...);
    }
};

}  // namespace detail

// Connects the member function `Member` of `owner`, whose parameters are the signal's own less
// the closing data, e.g. `gboolean on_key(GtkWidget*, GdkEventKey*)` for "key-press-event".
// The owner is passed as the member's own class, so that a base of several reaches its part.
template <auto Member>
[[nodiscard]] SignalConnection connect_member(gpointer instance, const char* signal,
                                              typename detail::MemberHandler<Member>::Owner* owner,
                                              HandlerOrder order = HandlerOrder::before_object) {
    return connect_signal(instance, signal, &detail::MemberHandler<Member>::call,
                          static_cast<gpointer>(owner), order);
}

// A D-Bus signal subscription, ended when its owner goes.
class DbusSubscription {
  public:
    DbusSubscription() = default;
    DbusSubscription(GObjectRef<GDBusConnection> bus, guint id) : bus_(std::move(bus)), id_(id) {}
    DbusSubscription(DbusSubscription&& other) noexcept
        : bus_(std::move(other.bus_)), id_(std::exchange(other.id_, 0)) {}
    DbusSubscription& operator=(DbusSubscription&& other) noexcept {
        if (this != &other) {
            end();
            bus_ = std::move(other.bus_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    DbusSubscription(const DbusSubscription&) = delete;
    DbusSubscription& operator=(const DbusSubscription&) = delete;
    ~DbusSubscription() { end(); }

  private:
    void end() {
        if (id_ != 0 && bus_) {
            g_dbus_connection_signal_unsubscribe(bus_.get(), id_);
        }
        id_ = 0;
    }
    GObjectRef<GDBusConnection> bus_;
    guint id_ = 0;
};

// Connects a handler that reads nothing but the object and the signal's arguments: it can outlive
// no one, so the connection simply ends with the object.
template <class Handler>
void connect_object_signal(gpointer instance, const char* signal, Handler handler) {
    g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), nullptr, nullptr,
                          GConnectFlags{});
}

}  // namespace fendrel::platform::gtk
