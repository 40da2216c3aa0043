#include "window/window_events.hpp"

namespace fendrel::window {

namespace {

// Merges the lambdas' call operators into one overload set. Without the using declaration, a call
// would be ambiguous between the bases.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

nlohmann::json size_json(PhysicalSize size) {
    return {{"width", size.width}, {"height", size.height}};
}

nlohmann::json position_json(PhysicalPosition position) {
    return {{"x", position.x}, {"y", position.y}};
}

nlohmann::json paths_json(const std::vector<base::FilePath>& paths) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& path : paths) {
        list.push_back(path.text);
    }
    return list;
}

}  // namespace

// The views refer to string literals, so they stay valid after the event is gone.
std::string_view page_event_name(const WindowEvent& event) {
    return std::visit(
        Overloaded{
            [](const Resized&) { return std::string_view("sorel://resize"); },
            [](const Moved&) { return std::string_view("sorel://move"); },
            [](const CloseRequested&) { return std::string_view("sorel://close-requested"); },
            [](const Destroyed&) { return std::string_view("sorel://destroyed"); },
            [](const Focused&) { return std::string_view("sorel://focus"); },
            [](const Unfocused&) { return std::string_view("sorel://blur"); },
            [](const ScaleFactorChanged&) { return std::string_view("sorel://scale-change"); },
            [](const ThemeChanged&) { return std::string_view("sorel://theme-changed"); },
            [](const DragEntered&) { return std::string_view("sorel://drag-enter"); },
            [](const DragMoved&) { return std::string_view("sorel://drag-over"); },
            [](const DragDropped&) { return std::string_view("sorel://drag-drop"); },
            [](const DragLeft&) { return std::string_view("sorel://drag-leave"); },
        },
        event);
}

nlohmann::json page_event_payload(const WindowEvent& event) {
    return std::visit(Overloaded{
                          [](const Resized& e) { return size_json(e.size); },
                          [](const Moved& e) { return position_json(e.position); },
                          [](const ScaleFactorChanged& e) {
                              return nlohmann::json{{"scaleFactor", e.scale_factor},
                                                    {"size", size_json(e.inner_size)}};
                          },
                          [](const ThemeChanged& e) {
                              // Any theme other than dark is reported as "light".
                              return nlohmann::json(e.theme == Theme::dark ? "dark" : "light");
                          },
                          [](const DragEntered& e) {
                              return nlohmann::json{{"paths", paths_json(e.paths)},
                                                    {"position", position_json(e.position)}};
                          },
                          [](const DragMoved& e) {
                              // The position stays nested under its key, as in the enter and drop
                              // payloads, so x = 10, y = 20 gives {"position":{"x":10,"y":20}}.
                              return nlohmann::json{{"position", position_json(e.position)}};
                          },
                          [](const DragDropped& e) {
                              return nlohmann::json{{"paths", paths_json(e.paths)},
                                                    {"position", position_json(e.position)}};
                          },
                          [](const auto&) { return nlohmann::json(); },
                      },
                      event);
}

}  // namespace fendrel::window
