/*
 * Keeps the event listeners that pages register and delivers events by evaluating scripts in their
 * web views. Each listener is recorded twice: in `listeners_`, guarded by `mutex_`, which decides
 * who receives an event, and in a registry object on the page's window, which leads from the
 * listener id to the page's handler. Listening and unlistening change the map first and the page
 * second; emitting picks ids from the map and hands them to the page's dispatch function. Scripts
 * are evaluated only after the lock is released.
 */
#include "bridge/modules/event_module.hpp"

#include "bridge/invoke.hpp"
#include "bridge/modules/args.hpp"
#include "page_scripts.hpp"

namespace fendrel::bridge {

namespace {

// listen_script also spells this property name out where it creates the object, so the two must
// change together.
constexpr std::string_view kRegistry = "window['__internal_unstable_listeners_object_id__']";

// Event names are checked before they reach a script, but they are still written as JSON, as
// every value is.
std::string js(const nlohmann::json& value) {
    return dump_json(value);
}

}  // namespace

// Creates the registry and the event's table when they are missing, then stores the entry: event
// "saved", id 7 and handler 42 give registry["saved"][7] with handlerId 42. The tables have no
// prototype, so an event called "constructor" is not mistaken for one already present. The entry
// is configurable because properties defined this way cannot otherwise be deleted, which
// unlisten_script relies on.
std::string listen_script(std::string_view event, std::uint32_t listener_id,
                          const EventTarget& target, std::uint32_t handler) {
    const std::string name = js(std::string(event));
    return "(function () {\n"
           "  if (!Object.prototype.hasOwnProperty.call(window, "
           "'__internal_unstable_listeners_object_id__')) {\n"
           "    Object.defineProperty(window, '__internal_unstable_listeners_object_id__', "
           "{ value: Object.create(null) });\n"
           "  }\n"
           "  const registry = " +
           std::string(kRegistry) +
           ";\n"
           "  if (!(" +
           name +
           " in registry)) {\n"
           "    Object.defineProperty(registry, " +
           name +
           ", { value: Object.create(null) });\n"
           "  }\n"
           "  Object.defineProperty(registry[" +
           name + "], " + std::to_string(listener_id) +
           ", { value: { target: " + js(event_target_json(target)) +
           ", handlerId: " + std::to_string(handler) +
           " }, configurable: true });\n"
           "})();";
}

// Copes with a page that has no registry or no table for the event, as after a reload gave it a
// new window object; the script then does nothing.
std::string unlisten_script(std::string_view event, std::uint32_t listener_id) {
    return "(function () {\n"
           "  const registry = " +
           std::string(kRegistry) +
           ";\n"
           "  const listeners = registry ? registry[" +
           js(std::string(event)) +
           "] : undefined;\n"
           "  if (listeners) {\n"
           "    delete listeners[" +
           std::to_string(listener_id) +
           "];\n"
           "  }\n"
           "})();";
}

// One script serves all the chosen listeners of a page, as they share the payload and only their
// ids differ. It does nothing in a page where the dispatch function is not defined.
std::string emit_script(std::string_view event, const nlohmann::json& payload,
                        const std::vector<std::uint32_t>& listener_ids) {
    return "(function () {\n"
           "  const dispatch = window['__internal_unstable_listeners_function_id__'];\n"
           "  if (dispatch) {\n"
           "    dispatch({ event: " +
           js(std::string(event)) + ", payload: " + js(payload) + " }, " +
           js(nlohmann::json(listener_ids)) +
           ");\n"
           "  }\n"
           "})();";
}

EventModule::EventModule(std::shared_ptr<const bridge::WindowRegistry> windows)
    : windows_(std::move(windows)) {}

std::string_view EventModule::name() const {
    return "event";
}

std::optional<PageScript> EventModule::page_script() const {
    return PageScript{std::string(scripts::event_js()), FrameScope::main_frame_only};
}

HandleResult EventModule::handle(InvokeRequest request, Responder responder,
                                 const Invocation& invocation) {
    const std::string& command = request.command;
    // Names are checked up front because the code below treats whatever is not listen, unlisten or
    // emit as emit_to. A new command must be added here and there.
    if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") {
        return Declined{std::move(responder)};
    }

    // Gathering every failure in one result leaves a single place that answers, so the responder
    // is used exactly once on each path.
    auto run = [&]() -> base::Result<nlohmann::json> {
        auto arguments = args::object(request.body);
        if (!arguments) {
            return std::unexpected(arguments.error());
        }
        const nlohmann::json& object = **arguments;
        if (command == "listen") {
            return listen(object, invocation);
        }
        if (command == "unlisten") {
            return unlisten(object, invocation);
        }

        auto event = args::text(object, "event");
        if (!event) {
            return std::unexpected(event.error());
        }
        if (!is_valid_event_name(*event)) {
            return std::unexpected(base::Error(
                "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
        }
        // A missing payload is sent as null. The lookup goes through find() because operator[] on
        // a const object requires the key to exist.
        auto payload_member = object.find("payload");
        const nlohmann::json payload =
            payload_member == object.end() ? nlohmann::json() : *payload_member;
        if (command == "emit") {
            emit(*event, payload);
            return nlohmann::json();
        }
        // Here the target is required, while listen() falls back to AnyTarget; otherwise a
        // forgotten target would quietly widen the event's audience.
        auto target_member = object.find("target");
        if (target_member == object.end()) {
            return std::unexpected(base::Error("missing `target`"));
        }
        auto target = parse_event_target(*target_member);
        if (!target) {
            return std::unexpected(target.error());
        }
        emit_to(*target, *event, payload);
        return nlohmann::json();
    };

    base::Result<nlohmann::json> result = run();
    if (result) {
        std::move(responder)(json_answer(*result));
    } else {
        std::move(responder).reject(args::invalid(command, result.error()));
    }
    return Handled{};
}

// All arguments are checked before an id is taken, so a refused call leaves neither the map nor
// the page changed.
base::Result<nlohmann::json> EventModule::listen(const nlohmann::json& arguments,
                                                 const Invocation& invocation) {
    auto event = args::text(arguments, "event");
    if (!event) {
        return std::unexpected(event.error());
    }
    if (!is_valid_event_name(*event)) {
        return std::unexpected(base::Error(
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
    }
    auto handler = args::u32(arguments, "handler");
    if (!handler) {
        return std::unexpected(handler.error());
    }
    EventTarget target = AnyTarget{};
    if (auto member = arguments.find("target"); member != arguments.end() && !member->is_null()) {
        auto parsed = parse_event_target(*member);
        if (!parsed) {
            return std::unexpected(parsed.error());
        }
        target = std::move(*parsed);
    }

    std::uint32_t id = 0;
    {
        std::scoped_lock lock(mutex_);
        // Ids only grow; after a wrap-around an id still in use is skipped.
        do {
            // Zero is passed over as well, so no listener ever has the id 0. Choosing the id and
            // inserting it happen under one lock, or two calls could settle on the same free id.
            id = next_id_++;
        } while (id == 0 || listeners_.contains(id));
        listeners_.emplace(id, Listener{id, *event, target, invocation.webview_label, *handler});
    }
    // The script is handed over before the id is returned, so the page's own entry is on its way
    // before the answer that tells the page its id.
    evaluate_in(invocation.webview_label, listen_script(*event, id, target, *handler));
    return nlohmann::json(id);
}

base::Result<nlohmann::json> EventModule::unlisten(const nlohmann::json& arguments,
                                                   const Invocation& invocation) {
    auto event = args::text(arguments, "event");
    if (!event) {
        return std::unexpected(event.error());
    }
    auto id = args::u32(arguments, "eventId");
    if (!id) {
        return std::unexpected(id.error());
    }
    bool removed = false;
    {
        std::scoped_lock lock(mutex_);
        // A page removes its own listeners only.
        auto found = listeners_.find(*id);
        // The label comes from the invocation, not from the arguments. If web view "b" names id 7
        // and that belongs to "a", nothing is removed; the same holds when the event name does not
        // match the id.
        if (found != listeners_.end() && found->second.event == *event &&
            found->second.webview_label == invocation.webview_label) {
            listeners_.erase(found);
            removed = true;
        }
    }
    if (removed) {
        evaluate_in(invocation.webview_label, unlisten_script(*event, *id));
    }
    // The answer is null whether or not something was removed, so unlistening twice is no error.
    return nlohmann::json();
}

// Works in two stages: collect the matching ids under the lock, then evaluate one script per web
// view. Listeners 1 and 3 in "main" and 2 in "side" give "main" the ids [1,3] and "side" [2].
// Labels and ids are copied, so listeners may come and go between the stages. `selected` runs with
// the lock held and must not call a method that takes it.
template <class Select>
void EventModule::deliver(std::string_view event, const nlohmann::json& payload, Select selected) {
    // Web view label -> ids, in registration order; scripts run outside the lock.
    std::map<std::string, std::vector<std::uint32_t>, std::less<>> by_webview;
    {
        std::scoped_lock lock(mutex_);
        for (const auto& [id, listener] : listeners_) {
            if (listener.event == event && selected(listener)) {
                by_webview[listener.webview_label].push_back(id);
            }
        }
    }
    for (const auto& [label, ids] : by_webview) {
        evaluate_in(label, emit_script(event, payload, ids));
    }
}

void EventModule::emit(std::string_view event, const nlohmann::json& payload) {
    // Targets are ignored: even a listener registered for one particular window receives a plain
    // emit.
    deliver(event, payload, [](const Listener&) { return true; });
}

void EventModule::emit_to(const EventTarget& target, std::string_view event,
                          const nlohmann::json& payload) {
    // The listener's own target goes first and the emitted one second; they play different parts,
    // so the order matters.
    deliver(event, payload,
            [&](const Listener& listener) { return target_accepts(listener.target, target); });
}

void EventModule::emit_window_event(std::string_view window_label, std::string_view event,
                                    const nlohmann::json& payload) {
    emit_to(WindowTarget{std::string(window_label)}, event, payload);
}

bool EventModule::has_window_listeners(std::string_view window_label,
                                       std::string_view event) const {
    std::scoped_lock lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
        if (listener.event != event) {
            continue;
        }
        // Only a target that names this label counts. For window "main", WindowTarget "main" gives
        // true, while AnyTarget gives false although such a listener is registered for the event.
        const bool on_window = std::visit(
            [&](const auto& target) {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, WindowTarget> ||
                              std::is_same_v<T, WebviewWindowTarget> ||
                              std::is_same_v<T, AnyLabelTarget>) {
                    return target.label == window_label;
                } else {
                    return false;
                }
            },
            listener.target);
        if (on_window) {
            return true;
        }
    }
    return false;
}

// Clears the map only and runs no script in the page. Until this is called, the listeners of a web
// view that has gone stay in the map and are still picked for events.
void EventModule::forget_webview(std::string_view webview_label) {
    std::scoped_lock lock(mutex_);
    std::erase_if(listeners_,
                  [&](const auto& entry) { return entry.second.webview_label == webview_label; });
}

// Returns copies, so the caller can go through them without the lock while the map changes.
std::vector<Listener> EventModule::listeners() const {
    std::scoped_lock lock(mutex_);
    std::vector<Listener> all;
    all.reserve(listeners_.size());
    for (const auto& [id, listener] : listeners_) {
        all.push_back(listener);
    }
    return all;
}

// With no registry, or no web view of that label, the script is dropped without an error. A
// listen() call in that state still records its listener and returns an id.
void EventModule::evaluate_in(std::string_view webview_label, std::string script) const {
    if (!windows_) {
        return;
    }
    if (auto webview = windows_->find_webview(std::string(webview_label))) {
        webview->evaluate_script(std::move(script));
    }
}

}  // namespace fendrel::bridge
