#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.hpp"
#include "bridge/modules/event_target.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {

// A page's listener: which event, from which target, in which web view, and the page callback
// that receives it.
struct Listener {
    std::uint32_t id = 0;
    std::string event;
    EventTarget target;
    std::string webview_label;
    std::uint32_t handler = 0;
};

// Scripts the shell evaluates in a page for its listeners.
std::string listen_script(std::string_view event, std::uint32_t listener_id,
                          const EventTarget& target, std::uint32_t handler);
std::string unlisten_script(std::string_view event, std::uint32_t listener_id);
std::string emit_script(std::string_view event, const nlohmann::json& payload,
                        const std::vector<std::uint32_t>& listener_ids);

// "event": page listeners, and events from pages and from the shell's windows.
class EventModule final : public Module {
  public:
    explicit EventModule(std::shared_ptr<const bridge::WindowRegistry> windows);

    std::string_view name() const override;
    std::optional<PageScript> page_script() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

    // Main thread. Delivers to every listener of the event, whatever its target.
    void emit(std::string_view event, const nlohmann::json& payload);
    // Main thread. Delivers to the listeners whose target accepts `target`.
    void emit_to(const EventTarget& target, std::string_view event, const nlohmann::json& payload);
    // Main thread. A window's own events ("sorel://resize", …) to the pages listening on it.
    void emit_window_event(std::string_view window_label, std::string_view event,
                           const nlohmann::json& payload);

    // Whether a page listens for the event on that window itself (not on any window): a close
    // request is left to such a page.
    bool has_window_listeners(std::string_view window_label, std::string_view event) const;

    // Drops the listeners of a web view whose document was replaced, or that is gone.
    void forget_webview(std::string_view webview_label);

    std::vector<Listener> listeners() const;

  private:
    base::Result<nlohmann::json> listen(const nlohmann::json& arguments,
                                        const Invocation& invocation);
    base::Result<nlohmann::json> unlisten(const nlohmann::json& arguments,
                                          const Invocation& invocation);
    // Delivers to the listeners `selected` picks.
    template <class Select>
    void deliver(std::string_view event, const nlohmann::json& payload, Select selected);
    void evaluate_in(std::string_view webview_label, std::string script) const;

    std::shared_ptr<const bridge::WindowRegistry> windows_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Listener> listeners_;
    std::uint32_t next_id_ = 1;
};

}  // namespace fendrel::bridge
