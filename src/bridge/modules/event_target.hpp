#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "base/error.hpp"

namespace fendrel::bridge {

// Whom an event is addressed to, or which events a listener wants.
struct AnyTarget {
    friend bool operator==(const AnyTarget&, const AnyTarget&) = default;
};
struct AnyLabelTarget {
    std::string label;
    friend bool operator==(const AnyLabelTarget&, const AnyLabelTarget&) = default;
};
struct AppTarget {
    friend bool operator==(const AppTarget&, const AppTarget&) = default;
};
struct WindowTarget {
    std::string label;
    friend bool operator==(const WindowTarget&, const WindowTarget&) = default;
};
struct WebviewTarget {
    std::string label;
    friend bool operator==(const WebviewTarget&, const WebviewTarget&) = default;
};
struct WebviewWindowTarget {
    std::string label;
    friend bool operator==(const WebviewWindowTarget&, const WebviewWindowTarget&) = default;
};
using EventTarget = std::variant<AnyTarget, AnyLabelTarget, AppTarget, WindowTarget, WebviewTarget,
                                 WebviewWindowTarget>;

// {"kind": "any" | "any_label" | "app" | "window" | "webview" | "webview_window", "label": …}
base::Result<EventTarget> parse_event_target(const nlohmann::json& value);
nlohmann::json event_target_json(const EventTarget& target);

// Whether a listener registered for `listening` hears an event emitted to `emitted`. A listener
// for any target hears everything; an event to any target reaches every listener; otherwise
// the kinds and labels must agree, where a label alone stands for every kind with that label
// and a web view window is both a window and a web view.
bool target_accepts(const EventTarget& listening, const EventTarget& emitted);

// Event names are plain words ("sorel://resize", "record-saved"): letters, digits and "-",
// "/", ":", "_".
bool is_valid_event_name(std::string_view name);

}  // namespace fendrel::bridge
