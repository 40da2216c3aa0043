#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/screen.hpp"

// What pages may read of native windows and their web views. The window layer implements these
// interfaces, the page bridge reads windows only through them, and tests use fakes; neither
// layer knows the other. Every call is made on the main thread, except where a call says
// otherwise.
namespace fendrel::base {

// A native top-level window as pages may observe it.
class Window {
  public:
    virtual ~Window() = default;

    virtual std::string label() const = 0;
    virtual std::string title() const = 0;
    virtual double scale_factor() const = 0;
    virtual PhysicalPosition inner_position() const = 0;
    virtual PhysicalPosition outer_position() const = 0;
    virtual PhysicalSize inner_size() const = 0;
    virtual PhysicalSize outer_size() const = 0;

    virtual bool is_fullscreen() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_maximized() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_decorated() const = 0;
    virtual bool is_resizable() const = 0;
    virtual bool is_maximizable() const = 0;
    virtual bool is_minimizable() const = 0;
    virtual bool is_closable() const = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_enabled() const = 0;
    virtual bool is_always_on_top() const = 0;
    virtual Theme theme() const = 0;

    virtual std::optional<Monitor> current_monitor() const = 0;
    virtual std::optional<Monitor> primary_monitor() const = 0;
    virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
    virtual std::vector<Monitor> available_monitors() const = 0;
    virtual PhysicalPosition cursor_position() const = 0;

    // Maximises a restored window and restores a maximised one.
    virtual void toggle_maximize() = 0;
};

// The embedded browser of a window, as the bridge needs it.
class Webview {
  public:
    virtual ~Webview() = default;

    virtual std::string label() const = 0;
    virtual std::string window_label() const = 0;
    // Position and size of the web view inside its window, physical pixels.
    virtual PhysicalPosition position() const = 0;
    virtual PhysicalSize size() const = 0;
    // Runs a script in the web view's current document; nothing is returned to the shell.
    // Callable from any thread: implementations hand the work to the main thread.
    virtual void evaluate_script(std::string script) = 0;
};

// The windows and web views that exist now, by label.
class WindowRegistry {
  public:
    virtual ~WindowRegistry() = default;

    virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
    virtual std::vector<std::shared_ptr<Webview>> webviews() const = 0;
    virtual std::shared_ptr<Window> find_window(const std::string& label) const = 0;
    virtual std::shared_ptr<Webview> find_webview(const std::string& label) const = 0;
};

}  // namespace fendrel::base
