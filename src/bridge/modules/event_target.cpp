#include "bridge/modules/event_target.hpp"

#include <optional>

namespace fendrel::bridge {

namespace {

std::optional<std::string_view> label_of(const EventTarget& target) {
    return std::visit(
        [](const auto& value) -> std::optional<std::string_view> {
            if constexpr (requires { value.label; }) {
                return std::string_view(value.label);
            } else {
                return std::nullopt;
            }
        },
        target);
}

}  // namespace

base::Result<EventTarget> parse_event_target(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::unexpected(base::Error("an event target must be an object"));
    }
    auto kind = value.find("kind");
    if (kind == value.end() || !kind->is_string()) {
        return std::unexpected(base::Error("an event target needs a `kind`"));
    }
    const std::string name = kind->get<std::string>();
    if (name == "any") {
        return AnyTarget{};
    }
    if (name == "app") {
        return AppTarget{};
    }
    auto label_member = value.find("label");
    if (label_member == value.end() || !label_member->is_string()) {
        return std::unexpected(
            base::Error("an event target of kind `" + name + "` needs a `label` string"));
    }
    std::string label = label_member->get<std::string>();
    if (name == "any_label") {
        return AnyLabelTarget{std::move(label)};
    }
    if (name == "window") {
        return WindowTarget{std::move(label)};
    }
    if (name == "webview") {
        return WebviewTarget{std::move(label)};
    }
    if (name == "webview_window") {
        return WebviewWindowTarget{std::move(label)};
    }
    return std::unexpected(base::Error("unknown event target kind `" + name + "`"));
}

nlohmann::json event_target_json(const EventTarget& target) {
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, AnyTarget>) {
                return nlohmann::json{{"kind", "any"}};
            } else if constexpr (std::is_same_v<T, AppTarget>) {
                return nlohmann::json{{"kind", "app"}};
            } else if constexpr (std::is_same_v<T, AnyLabelTarget>) {
                return nlohmann::json{{"kind", "any_label"}, {"label", value.label}};
            } else if constexpr (std::is_same_v<T, WindowTarget>) {
                return nlohmann::json{{"kind", "window"}, {"label", value.label}};
            } else if constexpr (std::is_same_v<T, WebviewTarget>) {
                return nlohmann::json{{"kind", "webview"}, {"label", value.label}};
            } else {
                return nlohmann::json{{"kind", "webview_window"}, {"label", value.label}};
            }
        },
        target);
}

bool target_accepts(const EventTarget& listening, const EventTarget& emitted) {
    if (std::holds_alternative<AnyTarget>(listening) ||
        std::holds_alternative<AnyTarget>(emitted)) {
        return true;
    }
    if (std::holds_alternative<AppTarget>(listening) ||
        std::holds_alternative<AppTarget>(emitted)) {
        return listening.index() == emitted.index();
    }
    if (label_of(listening) != label_of(emitted)) {
        return false;
    }
    if (std::holds_alternative<AnyLabelTarget>(listening) ||
        std::holds_alternative<AnyLabelTarget>(emitted)) {
        return true;
    }
    if (listening.index() == emitted.index()) {
        return true;
    }
    // A web view window is a window and a web view at once.
    return std::holds_alternative<WebviewWindowTarget>(listening) ||
           std::holds_alternative<WebviewWindowTarget>(emitted);
}

bool is_valid_event_name(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

}  // namespace fendrel::bridge
