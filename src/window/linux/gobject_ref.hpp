#pragma once

#include <glib-object.h>

#include <utility>

// One strong reference to a GObject, released with its owner.
namespace fendrel::window::gtk {

template <class T>
class GObjectRef {
  public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a "transfer full" result).
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of its own (for "transfer none" results and floating widgets).
    static GObjectRef retain(T* object) {
        if (object != nullptr)
            g_object_ref_sink(G_OBJECT(object));
        return GObjectRef(object);
    }

    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr)
            g_object_ref(G_OBJECT(object_));
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() { reset(); }

    void reset() {
        if (T* old = std::exchange(object_, nullptr))
            g_object_unref(G_OBJECT(old));
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// Frees a GError when it goes out of scope.
struct GErrorOwner {
    GError* error = nullptr;
    GErrorOwner() = default;
    GErrorOwner(const GErrorOwner&) = delete;
    GErrorOwner& operator=(const GErrorOwner&) = delete;
    ~GErrorOwner() {
        if (error != nullptr)
            g_error_free(error);
    }
    GError** out() { return &error; }
    const char* message() const { return error != nullptr ? error->message : "unknown error"; }
};

// Connects a member-function-like handler; G_CALLBACK's cast is the toolkit's own idiom.
template <class Handler>
gulong connect_signal(gpointer instance, const char* signal, Handler handler, gpointer data) {
    return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data,
                                 nullptr, GConnectFlags{});
}

}  // namespace fendrel::window::gtk
