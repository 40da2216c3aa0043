/*
 * Wires a dispatcher to an invoke key, an access policy with one added grant and a registry of two
 * modules, on top of fake windows and a channel queue. The small request builders read the key
 * from the Bridge they are given, so a request has to go to handlers built on that same Bridge.
 * Both builders name plugin:window|title, which gets no grant here, while the granted echo command
 * leads to EchoModule.
 */
#pragma once

// A page bridge with one window, its web view and a module that echoes bytes, and the small
// request that a remote page's refused call makes on each carrier: what the benchmarks and the
// instruction count measure.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/glob.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/channel.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/scheme_handler.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::benchmarks {

// Answers with the request body it was given, moved.
class EchoModule final : public bridge::Module {
  public:
    // Has to agree with the middle part of "plugin:bench|echo", the command granted in Bridge.
    std::string_view name() const override { return "bench"; }
    bridge::HandleResult handle(bridge::InvokeRequest request, bridge::Responder responder,
                                const bridge::Invocation&) override {
        // The command name is not looked at; only the kind of body decides. Moving the bytes out
        // keeps a copy of the body out of the measured time.
        if (auto* bytes = std::get_if<base::Bytes>(&request.body)) {
            std::move(responder)(bridge::BytesAnswer{std::move(*bytes)});
        } else {
            std::move(responder).reject("bytes expected");
        }
        return bridge::Handled{};
    }
};

struct Bridge {
    Bridge() {
        windows->add_window("main");
        webview = windows->add_webview("main", "main");
        auto policy = bridge::build_access_policy();
        // The grant has a local context, so it serves the local page of the round trip and not a
        // remote one. The glob matches the label "main" given to the window and web view above.
        policy->allowed_commands["plugin:bench|echo"].push_back(bridge::GrantRow{
            bridge::LocalContext{}, {*base::Glob::compile("main")}, {}, std::nullopt});
        auto modules = std::make_shared<bridge::ModuleRegistry>();
        (void)modules->add(std::make_shared<EchoModule>());
        (void)modules->add(std::make_shared<bridge::ChannelModule>(channels));
        // The key and the channel queue are set by their member initialisers, which run before
        // this constructor body, so both are ready here.
        dispatcher = std::make_shared<bridge::Dispatcher>(
            key, std::make_shared<const bridge::AccessPolicy>(std::move(*policy)), modules, nullptr,
            std::make_shared<bridge::OriginClassifier>());
    }

    base::HttpRequest request(std::string url, std::string origin, std::string type) const {
        base::HttpRequest http;
        http.method = "POST";
        http.url = std::move(url);
        http.headers.append("Content-Type", std::move(type));
        // The same two ids are in small_page_message. Both are above 2147483647, so they fit an
        // unsigned 32-bit integer but not a signed one.
        http.headers.append("Sorel-Callback", "3735928559");
        http.headers.append("Sorel-Error", "3405691582");
        http.headers.append("Sorel-Invoke-Key", key);
        http.headers.append("Origin", std::move(origin));
        http.headers.append("Accept", "*/*");
        return http;
    }

    std::string key = *bridge::generate_invoke_key();
    std::shared_ptr<bridge::testing::FakeWindowRegistry> windows =
        std::make_shared<bridge::testing::FakeWindowRegistry>();
    std::shared_ptr<bridge::testing::FakeWebview> webview;
    std::shared_ptr<bridge::ChannelDataQueue> channels =
        std::make_shared<bridge::ChannelDataQueue>();
    std::shared_ptr<bridge::Dispatcher> dispatcher;
};

// The refused call of a remote page, as the request scheme brings it.
inline base::HttpRequest small_scheme_request(const Bridge& b) {
    // %3A is a colon and %7C a vertical bar, so the path names plugin:window|title, the command of
    // the page message.
    base::HttpRequest request = b.request("http://ipc.localhost/plugin%3Awindow%7Ctitle",
                                          "https://app.fendrel.org", "application/json");
    request.body = {'{', '}'};
    return request;
}

// The same call as a page message.
inline std::string small_page_message(const Bridge& b) {
    // Nested pairs make nlohmann build objects: options needs its double braces, since a single
    // pair would become a two-element array. The payload is an explicit object() to be {} and not
    // null.
    return nlohmann::json{{"cmd", "plugin:window|title"},
                          {"callback", 3735928559u},
                          {"error", 3405691582u},
                          {"options", {{"customProtocolIpcBlocked", true}}},
                          {"payload", nlohmann::json::object()},
                          {"__SOREL_INVOKE_KEY__", b.key}}
        .dump();
}

// Has the origin that small_scheme_request puts in its Origin header; a page message has no such
// header, so the handler is given the page address.
inline constexpr std::string_view kRemotePage = "https://app.fendrel.org/login";

}  // namespace fendrel::benchmarks
