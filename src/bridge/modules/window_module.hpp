#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "bridge/module.hpp"
#include "bridge/platform_profile.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {

// Geometry and monitors in the JSON shapes pages receive.
nlohmann::json position_json(const bridge::PhysicalPosition& position);
nlohmann::json size_json(const bridge::PhysicalSize& size);
nlohmann::json monitor_json(const bridge::Monitor& monitor);

// "window": what a page may read about its window, the drag-region script, and the maximise
// toggle of a double press on a drag region. Every call runs on the main thread.
class WindowModule final : public Module {
  public:
    WindowModule(std::shared_ptr<const bridge::WindowRegistry> windows,
                 std::string_view os_name = this_platform().os_name);

    std::string_view name() const override;
    std::optional<PageScript> page_script() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

  private:
    std::shared_ptr<const bridge::WindowRegistry> windows_;
    std::string_view os_name_;
};

// "webview": the web views and their place inside their windows.
class WebviewModule final : public Module {
  public:
    explicit WebviewModule(std::shared_ptr<const bridge::WindowRegistry> windows);

    std::string_view name() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

  private:
    std::shared_ptr<const bridge::WindowRegistry> windows_;
};

}  // namespace fendrel::bridge
