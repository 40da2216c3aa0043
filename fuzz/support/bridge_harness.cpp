/*
 * Builds, on first use, one process-wide set of bridge objects that fuzz inputs are sent through,
 * over fake windows. Parts::build runs the setup in order: the fake window and web view, the
 * settings with the echo grants added, the page bridge, then a second dispatcher that borrows the
 * bridge's modules and origin classifier. The constructor moves these parts in and sets up both
 * carriers over that second dispatcher, the message carrier also using the page bridge's channel
 * queue. A setup step that reports an error aborts the process.
 */
#include "support/bridge_harness.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

#include "app/app_builder.hpp"
#include "app/settings.hpp"
#include "base/glob.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/platform_profile.hpp"
#include "bridge/script_template.hpp"
#include "support/json_depth.hpp"

namespace fendrel::fuzz {

namespace {

[[noreturn]] void setup_failed(std::string_view what, const base::Error& error) {
    std::fprintf(stderr, "fuzz harness: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 error.message().c_str());
    std::abort();
}

// Keeps no state between requests. Each path through handle moves the responder exactly once, into
// an answer or back to the caller inside Declined.
class EchoModule final : public bridge::Module {
  public:
    std::string_view name() const override { return kEchoModule; }

    bridge::HandleResult handle(bridge::InvokeRequest request, bridge::Responder responder,
                                const bridge::Invocation&) override {
        // Null means the body is not JSON; the branches below then read it as bytes with std::get,
        // which throws if it holds anything else.
        const auto* json = std::get_if<nlohmann::json>(&request.body);
        // Done before the command is looked at, because serialising a deep value recurses: 512
        // nested arrays are answered, 513 are declined.
        if (json && !is_shallow(*json)) {
            return bridge::Declined{std::move(responder)};
        }
        if (request.command == "json") {
            std::move(responder)(json ? bridge::json_answer(*json)
                                      : bridge::json_answer(std::get<base::Bytes>(request.body)));
        } else if (request.command == "bytes") {
            base::Bytes bytes;
            if (json) {
                const std::string text = bridge::dump_json(*json);
                bytes.assign(text.begin(), text.end());
            } else {
                bytes = std::move(std::get<base::Bytes>(request.body));
            }
            std::move(responder)(bridge::BytesAnswer{std::move(bytes)});
        } else if (request.command == "error") {
            // A byte body has no JSON value to hand back, so its error answer holds null.
            std::move(responder)(bridge::ErrorAnswer{json ? std::move(*json) : nlohmann::json()});
        } else {
            return bridge::Declined{std::move(responder)};
        }
        return bridge::Handled{};
    }
};

}  // namespace

// Lets the steps that can fail run as plain statements before any harness member exists; the
// constructor then only moves the results in.
struct BridgeHarness::Parts {
    // The counter and the last line are shared with the dispatcher's callback, which holds its own
    // pointers to them, so they stay in place when Parts is moved.
    std::shared_ptr<std::size_t> diagnostic_count = std::make_shared<std::size_t>(0);
    std::shared_ptr<std::string> last_diagnostic = std::make_shared<std::string>();
    std::shared_ptr<bridge::testing::FakeWindowRegistry> windows =
        std::make_shared<bridge::testing::FakeWindowRegistry>();
    std::shared_ptr<bridge::testing::FakeWebview> webview;
    std::shared_ptr<bridge::PageBridge> page_bridge;
    std::shared_ptr<const bridge::Dispatcher> dispatcher;

    static Parts build() {
        Parts parts;
        parts.windows->add_window(std::string(kWebviewLabel));
        parts.webview =
            parts.windows->add_webview(std::string(kWebviewLabel), std::string(kWebviewLabel));

        base::Result<app::BuiltIns> builtins = app::construct_builtins(nullptr);
        if (!builtins) {
            setup_failed("built-in settings", builtins.error());
        }
        // The echo module is the harness's own: granted to local pages in window "main".
        for (std::string_view command : kEchoCommands) {
            auto window = base::Glob::compile(kWebviewLabel);
            if (!window) {
                setup_failed("window glob", window.error());
            }
            // For "json" the key is "plugin:fuzz_echo|json". The rows must be added before the
            // page bridge is built from these settings and before the policy is moved into the
            // dispatcher below.
            builtins->access_policy
                .allowed_commands["plugin:" + std::string(kEchoModule) + "|" + std::string(command)]
                .push_back(bridge::GrantRow{bridge::LocalContext{}, {*window}, {}, std::nullopt});
        }

        // The seeds and the invariants speak the Windows form of the shell's addresses
        // ("http://sorel.localhost"), whatever the fuzzers are built on; the other form's
        // classification has unit tests of its own.
        base::Result<app::AppBuilder> builder = app::create_app_builder(bridge::kWindowsProfile);
        if (!builder) {
            setup_failed("application builder", builder.error());
        }
        // The builder, the rendered transport and the dispatcher below all take the key from the
        // same constant; if one differed, requests carrying the right key would be refused.
        builder->invoke_key = std::string(kInvokeKey);
        builder->request_transport =
            bridge::render_request_transport(kInvokeKey, builder->platform.os_name);
        builder->additional_modules.push_back(std::make_shared<EchoModule>());
        // Taken now because the builder is moved from in the next call, and the second dispatcher
        // needs the same handler.
        bridge::CommandHandler application_commands = builder->command_handler;

        auto page_bridge = app::build_page_bridge(std::move(*builder), *builtins,
                                                  app::BridgePlatform{parts.windows, nullptr});
        if (!page_bridge) {
            setup_failed("page bridge", page_bridge.error());
        }
        parts.page_bridge = std::move(*page_bridge);

        // The page bridge's own dispatcher writes a line to standard error for every wrong key;
        // this one, over the same modules, table and classifier, counts them instead.
        std::shared_ptr<const bridge::ModuleRegistry> modules(parts.page_bridge,
                                                              &parts.page_bridge->modules());
        // Like `modules`, this points at the page bridge's object but shares ownership of the
        // bridge itself, so the dispatcher keeps the whole bridge alive.
        std::shared_ptr<const bridge::OriginClassifier> origins(parts.page_bridge,
                                                                &parts.page_bridge->origins());
        // Moving the policy out is the last use of the settings, so it has to stay after
        // build_page_bridge.
        parts.dispatcher = std::make_shared<const bridge::Dispatcher>(
            std::string(kInvokeKey),
            std::make_shared<const bridge::AccessPolicy>(std::move(builtins->access_policy)),
            std::move(modules), std::move(application_commands), std::move(origins),
            [count = parts.diagnostic_count, last = parts.last_diagnostic](std::string_view line) {
                ++*count;
                *last = std::string(line);
            });
        return parts;
    }
};

// Members are initialised in the order the class declares them. The carriers come last there and
// read the finished members, since the matching fields of `parts` have been moved from by then.
BridgeHarness::BridgeHarness(Parts parts)
    : diagnostic_count_(std::move(parts.diagnostic_count)),
      last_diagnostic_(std::move(parts.last_diagnostic)),
      windows_(std::move(parts.windows)),
      webview_(std::move(parts.webview)),
      page_bridge_(std::move(parts.page_bridge)),
      dispatcher_(std::move(parts.dispatcher)),
      scheme_(std::string(kWebviewLabel), dispatcher_, windows_),
      messages_(std::string(kWebviewLabel), dispatcher_, page_bridge_->channels(), windows_) {}

BridgeHarness::BridgeHarness() : BridgeHarness(Parts::build()) {}

BridgeHarness& bridge_harness() {
    // State outlives a single input: the diagnostic count is not reset here, so a target has to
    // compare it before and after a request.
    static BridgeHarness harness;
    return harness;
}

}  // namespace fendrel::fuzz
