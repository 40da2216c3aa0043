#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/page_bridge.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::bridge_host {

// Serves the host's JSON-line protocol (README.md) for web view "main" of window "main".
class Host {
  public:
    using LineSink = std::function<void(const std::string& line)>;

    Host(std::shared_ptr<bridge::PageBridge> bridge,
         std::shared_ptr<bridge::testing::FakeWindowRegistry> windows,
         std::shared_ptr<bridge::testing::FakeWebview> webview, LineSink sink);

    // One request line; writes one or more answer lines.
    void handle_line(std::string_view line);

  private:
    void write(const nlohmann::ordered_json& line);
    void scheme(const nlohmann::json& id, const nlohmann::json& request);
    void content(const nlohmann::json& id, const nlohmann::json& request);
    void message(const nlohmann::json& id, const nlohmann::json& request);
    // Scripts the page was asked to evaluate while the request ran; true when there were any.
    bool flush_evaluations(const nlohmann::json& id);

    std::shared_ptr<bridge::PageBridge> bridge_;
    std::shared_ptr<bridge::testing::FakeWindowRegistry> windows_;
    std::shared_ptr<bridge::testing::FakeWebview> webview_;
    std::mutex sink_mutex_;
    LineSink sink_;
};

}  // namespace fendrel::bridge_host
