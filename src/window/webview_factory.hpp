#pragma once

#include <memory>
#include <string>

#include "base/error.hpp"
#include "window/window_config.hpp"
#include "window/window_events.hpp"
#include "window/window_interface.hpp"

// The seam through which a native window gets its web view. The window creates the web view
// right after it exists; the platform's web view layer implements the factory.
namespace fendrel::window {

// The platform's handle of a native window (an HWND on Windows).
using NativeWindowHandle = void*;

// What a web view may ask of the window that holds it. Main thread only.
class WebviewHost {
  public:
    virtual ~WebviewHost() = default;
    virtual std::string label() const = 0;
    virtual NativeWindowHandle native_handle() const = 0;
    virtual Theme theme() const = 0;
    // The page shows an element fullscreen, or stopped doing so.
    virtual void set_fullscreen(bool fullscreen) = 0;
    // Focus changes and file drags seen by the web view, reported as the window's own.
    virtual void report(const WindowEvent& event) = 0;
};

// A web view as its window holds it.
class HostedWebview : public Webview {
  public:
    // The window's theme changed; the page's preferred colour scheme follows.
    virtual void on_theme_changed(Theme theme) = 0;
};

struct WebviewRequest {
    const window::WindowConfig& config;
    // The window, for as long as it lives; the web view must not keep it alive.
    std::weak_ptr<WebviewHost> host;
};

class WebviewFactory {
  public:
    virtual ~WebviewFactory() = default;
    // The web view for a window that has just been created; null when the factory makes none.
    // An error fails the window's creation.
    virtual base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest& request) = 0;
};

// Makes no web view: windows stay empty.
class NoWebviewFactory final : public WebviewFactory {
  public:
    base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest&) override {
        return nullptr;
    }
};

}  // namespace fendrel::window
