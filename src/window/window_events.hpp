#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>
#include <vector>

#include "base/file_path.hpp"
#include "window/window_interface.hpp"

// What a native window reports while it lives, and how each report reaches pages: its page event
// name and its payload.
namespace fendrel::window {

struct Resized {
    PhysicalSize size;  // inner size
};
struct Moved {
    PhysicalPosition position;  // outer top-left
};
struct CloseRequested {};
struct Destroyed {};
struct Focused {};
struct Unfocused {};
struct ScaleFactorChanged {
    double scale_factor = 1.0;
    PhysicalSize inner_size;
};
struct ThemeChanged {
    Theme theme = Theme::light;
};
// Files dragged over the window; positions are client coordinates, physical pixels.
struct DragEntered {
    std::vector<base::FilePath> paths;
    PhysicalPosition position;
};
struct DragMoved {
    PhysicalPosition position;
};
struct DragDropped {
    std::vector<base::FilePath> paths;
    PhysicalPosition position;
};
struct DragLeft {};

using WindowEvent =
    std::variant<Resized, Moved, CloseRequested, Destroyed, Focused, Unfocused, ScaleFactorChanged,
                 ThemeChanged, DragEntered, DragMoved, DragDropped, DragLeft>;

// "sorel://resize" and its siblings.
std::string_view page_event_name(const WindowEvent& event);

// The event's data as pages receive it (sizes and positions physical, paths as UTF-8 text).
nlohmann::json page_event_payload(const WindowEvent& event);

// The application's side of a window's reports. Called on the main thread, with no window lock
// held.
class WindowEventSink {
  public:
    virtual ~WindowEventSink() = default;
    // Every report of the window labelled `label`. For CloseRequested the answer says whether
    // the close goes ahead (false prevents it); for other events it is ignored.
    virtual bool on_window_event(const std::string& label, const WindowEvent& event) = 0;
};

}  // namespace fendrel::window
