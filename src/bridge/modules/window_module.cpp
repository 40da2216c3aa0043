#include "bridge/modules/window_module.hpp"

#include <functional>
#include <map>

#include "bridge/modules/args.hpp"
#include "bridge/names.hpp"
#include "bridge/script_template.hpp"
#include "page_scripts.hpp"

namespace fendrel::bridge {

namespace {

using WindowGetter = std::function<nlohmann::json(bridge::Window&)>;

// No monitor becomes JSON null rather than an error.
nlohmann::json optional_monitor(const std::optional<bridge::Monitor>& monitor) {
    return monitor ? monitor_json(*monitor) : nlohmann::json();
}

const std::map<std::string_view, WindowGetter>& window_getters() {
    using W = bridge::Window;
    static const std::map<std::string_view, WindowGetter> getters{
        {"scale_factor", [](W& w) { return nlohmann::json(w.scale_factor()); }},
        {"inner_position", [](W& w) { return position_json(w.inner_position()); }},
        {"outer_position", [](W& w) { return position_json(w.outer_position()); }},
        {"inner_size", [](W& w) { return size_json(w.inner_size()); }},
        {"outer_size", [](W& w) { return size_json(w.outer_size()); }},
        {"is_fullscreen", [](W& w) { return nlohmann::json(w.is_fullscreen()); }},
        {"is_minimized", [](W& w) { return nlohmann::json(w.is_minimized()); }},
        {"is_maximized", [](W& w) { return nlohmann::json(w.is_maximized()); }},
        {"is_focused", [](W& w) { return nlohmann::json(w.is_focused()); }},
        {"is_decorated", [](W& w) { return nlohmann::json(w.is_decorated()); }},
        {"is_resizable", [](W& w) { return nlohmann::json(w.is_resizable()); }},
        {"is_maximizable", [](W& w) { return nlohmann::json(w.is_maximizable()); }},
        {"is_minimizable", [](W& w) { return nlohmann::json(w.is_minimizable()); }},
        {"is_closable", [](W& w) { return nlohmann::json(w.is_closable()); }},
        {"is_visible", [](W& w) { return nlohmann::json(w.is_visible()); }},
        {"is_enabled", [](W& w) { return nlohmann::json(w.is_enabled()); }},
        {"is_always_on_top", [](W& w) { return nlohmann::json(w.is_always_on_top()); }},
        {"title", [](W& w) { return nlohmann::json(w.title()); }},
        {"theme",
         [](W& w) { return nlohmann::json(w.theme() == bridge::Theme::dark ? "dark" : "light"); }},
        {"current_monitor", [](W& w) { return optional_monitor(w.current_monitor()); }},
        {"primary_monitor", [](W& w) { return optional_monitor(w.primary_monitor()); }},
        {"available_monitors",
         [](W& w) {
             nlohmann::json list = nlohmann::json::array();
             for (const auto& monitor : w.available_monitors()) {
                 list.push_back(monitor_json(monitor));
             }
             return list;
         }},
        {"cursor_position", [](W& w) { return position_json(w.cursor_position()); }},
        {"internal_toggle_maximize",
         [](W& w) {
             w.toggle_maximize();
             return nlohmann::json();
         }},
    };
    return getters;
}

// The label a call names, or the caller's own window or web view.
base::Result<std::string> target_label(const InvokeBody& body, const std::string& own) {
    const auto* json = std::get_if<nlohmann::json>(&body);
    if (!json || json->is_null() || (json->is_object() && !json->contains("label"))) {
        return own;
    }
    if (!json->is_object()) {
        return std::unexpected(base::Error("the arguments must be a JSON object"));
    }
    auto label = args::optional_text(*json, "label");
    if (!label) {
        return std::unexpected(label.error());
    }
    return label->value_or(own);
}

}  // namespace

// In nlohmann::json a braced list of pairs that start with a string becomes an object, here with
// the keys x and y.
nlohmann::json position_json(const bridge::PhysicalPosition& position) {
    return {{"x", position.x}, {"y", position.y}};
}

nlohmann::json size_json(const bridge::PhysicalSize& size) {
    return {{"width", size.width}, {"height", size.height}};
}

// The name is null when the monitor has none. The work area repeats the position and size shape of
// the full bounds, so a page can read both the same way.
nlohmann::json monitor_json(const bridge::Monitor& monitor) {
    return {
        {"name", monitor.name ? nlohmann::json(*monitor.name) : nlohmann::json()},
        {"position", position_json(monitor.bounds.position)},
        {"size", size_json(monitor.bounds.size)},
        {"workArea",
         {{"position", position_json(monitor.work_area.position)},
          {"size", size_json(monitor.work_area.size)}}},
        {"scaleFactor", monitor.scale_factor},
    };
}

// os_name_ is a view and not a copy, so the text passed in must outlive the module.
WindowModule::WindowModule(std::shared_ptr<const bridge::WindowRegistry> windows,
                           std::string_view os_name)
    : windows_(std::move(windows)), os_name_(os_name) {}

std::string_view WindowModule::name() const {
    return "window";
}

std::optional<PageScript> WindowModule::page_script() const {
    // The system name passes through script_value before it replaces the placeholder in the
    // script. The script is meant for the main frame and not for embedded ones.
    return PageScript{fill_template(scripts::window_js(), {{"__TEMPLATE_os_name__",
                                                            script_value(std::string(os_name_))}}),
                      FrameScope::main_frame_only};
}

HandleResult WindowModule::handle(InvokeRequest request, Responder responder,
                                  const Invocation& invocation) {
    const std::string& command = request.command;
    if (command == "get_all_windows") {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& window : windows_->windows()) {
            labels.push_back(window->label());
        }
        std::move(responder)(json_answer(labels));
        return Handled{};
    }

    const auto& getters = window_getters();
    const bool monitor_from_point = command == "monitor_from_point";
    auto getter = getters.find(command);
    if (getter == getters.end() && !monitor_from_point) {
        return Declined{std::move(responder)};
    }

    auto label = target_label(request.body, invocation.window_label);
    if (!label) {
        std::move(responder).reject(args::invalid(command, label.error()));
        return Handled{};
    }
    const std::shared_ptr<bridge::Window> window = windows_->find_window(*label);
    if (!window) {
        std::move(responder).reject("window not found");
        return Handled{};
    }
    if (!monitor_from_point) {
        std::move(responder)(json_answer(getter->second(*window)));
        return Handled{};
    }

    auto arguments = args::object(request.body);
    base::Result<double> x = arguments ? args::number(**arguments, "x")
                                       : base::Result<double>(std::unexpected(arguments.error()));
    base::Result<double> y = x ? args::number(**arguments, "y") : x;
    if (!x || !y) {
        std::move(responder).reject(args::invalid(command, x ? y.error() : x.error()));
        return Handled{};
    }
    std::move(responder)(json_answer(optional_monitor(window->monitor_from_point(*x, *y))));
    return Handled{};
}

WebviewModule::WebviewModule(std::shared_ptr<const bridge::WindowRegistry> windows)
    : windows_(std::move(windows)) {}

std::string_view WebviewModule::name() const {
    return "webview";
}

HandleResult WebviewModule::handle(InvokeRequest request, Responder responder,
                                   const Invocation& invocation) {
    const std::string& command = request.command;
    if (command == "get_all_webviews") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& webview : windows_->webviews()) {
            list.push_back({{"label", webview->label()}, {"windowLabel", webview->window_label()}});
        }
        std::move(responder)(json_answer(list));
        return Handled{};
    }
    if (command != "webview_position" && command != "webview_size") {
        return Declined{std::move(responder)};
    }

    auto label = target_label(request.body, invocation.webview_label);
    if (!label) {
        std::move(responder).reject(args::invalid(command, label.error()));
        return Handled{};
    }
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(*label);
    if (!webview) {
        std::move(responder).reject("webview not found");
        return Handled{};
    }
    std::move(responder)(json_answer(command == "webview_position"
                                         ? position_json(webview->position())
                                         : size_json(webview->size())));
    return Handled{};
}

}  // namespace fendrel::bridge
