#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/channel.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/origin.hpp"
#include "bridge/page_bridge.hpp"
#include "bridge/scheme_handler.hpp"
#include "unit/bridge/fake_windows.hpp"

// The application's page bridge as the fuzz targets drive it: built by the application builder
// from the built-in settings, with a fixed invoke key so that inputs can carry the right one, and
// with one extra module, "fuzz_echo", granted to local pages, whose answers can be of any size
// and kind (large answers are what the message carrier parks in the channel queue).
namespace fendrel::fuzz {

// 20 characters of the Z85 alphabet, like a real key.
inline constexpr std::string_view kInvokeKey = "fuzz.Harness+Key/0:9";
inline constexpr std::string_view kWebviewLabel = "main";
inline constexpr std::string_view kEchoModule = "fuzz_echo";

// Commands of the echo module: "json" answers the payload as JSON text, "bytes" as bytes (a byte
// body as it came, a JSON body as its text), "error" as an error answer holding the payload.
inline constexpr std::string_view kEchoCommands[] = {"json", "bytes", "error"};

// Whether a page is the shell's own content, worked out independently of the classifier under
// test: with no page source address and no application schemes, that is exactly a page on the
// content host under http or https, in any port.
inline bool is_local_page(const base::Url& page) {
    const auto* domain =
        page.host_record() ? std::get_if<base::Domain>(&*page.host_record()) : nullptr;
    return (page.scheme() == "http" || page.scheme() == "https") && domain &&
           domain->name == "sorel.localhost";
}

class BridgeHarness {
  public:
    BridgeHarness();

    // The carriers of web view "main", wired as the page bridge wires them, except that the
    // dispatcher's diagnostic lines are counted here instead of written to standard error.
    const bridge::SchemeHandler& scheme() const { return scheme_; }
    const bridge::MessageHandler& messages() const { return messages_; }

    bridge::ChannelDataQueue& channels() { return *page_bridge_->channels(); }
    bridge::OriginClassifier& origins() { return page_bridge_->origins(); }
    bridge::testing::FakeWebview& webview() { return *webview_; }

    std::size_t diagnostics() const { return *diagnostic_count_; }
    const std::string& last_diagnostic() const { return *last_diagnostic_; }

  private:
    struct Parts;
    explicit BridgeHarness(Parts parts);

    std::shared_ptr<std::size_t> diagnostic_count_;
    std::shared_ptr<std::string> last_diagnostic_;
    std::shared_ptr<bridge::testing::FakeWindowRegistry> windows_;
    std::shared_ptr<bridge::testing::FakeWebview> webview_;
    std::shared_ptr<bridge::PageBridge> page_bridge_;
    std::shared_ptr<const bridge::Dispatcher> dispatcher_;
    bridge::SchemeHandler scheme_;
    bridge::MessageHandler messages_;
};

// The one harness of the process, built on first use.
BridgeHarness& bridge_harness();

}  // namespace fendrel::fuzz
