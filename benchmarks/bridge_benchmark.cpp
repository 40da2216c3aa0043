// The request path of the page bridge: decoding, dispatch and the answer, for a small refused
// request on each carrier and for large byte bodies, each next to a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/glob.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/channel.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/scheme_handler.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace {

using namespace fendrel;

// Answers with the request body it was given, moved.
class EchoModule final : public bridge::Module {
  public:
    std::string_view name() const override { return "bench"; }
    bridge::HandleResult handle(bridge::InvokeRequest request, bridge::Responder responder,
                                const bridge::Invocation&) override {
        if (auto* bytes = std::get_if<base::Bytes>(&request.body))
            std::move(responder)(bridge::BytesAnswer{std::move(*bytes)});
        else
            std::move(responder).reject("bytes expected");
        return bridge::Handled{};
    }
};

struct Bridge {
    Bridge() {
        windows->add_window("main");
        webview = windows->add_webview("main", "main");
        auto policy = bridge::build_access_policy();
        policy->allowed_commands["plugin:bench|echo"].push_back(bridge::GrantRow{
            bridge::LocalContext{}, {*base::Glob::compile("main")}, {}, std::nullopt});
        auto modules = std::make_shared<bridge::ModuleRegistry>();
        (void)modules->add(std::make_shared<EchoModule>());
        (void)modules->add(std::make_shared<bridge::ChannelModule>(channels));
        dispatcher = std::make_shared<bridge::Dispatcher>(
            key, std::make_shared<const bridge::AccessPolicy>(std::move(*policy)), modules, nullptr,
            std::make_shared<bridge::OriginClassifier>());
    }

    base::HttpRequest request(std::string url, std::string origin, std::string type) const {
        base::HttpRequest http;
        http.method = "POST";
        http.url = std::move(url);
        http.headers.append("Content-Type", std::move(type));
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

void SchemeRemoteRefusal(benchmark::State& state) {
    Bridge b;
    const bridge::SchemeHandler handler("main", b.dispatcher, b.windows);
    const base::HttpRequest model = b.request("http://ipc.localhost/plugin%3Awindow%7Ctitle",
                                              "https://app.fendrel.org", "application/json");
    base::HttpResponse response;
    for (auto _ : state) {
        base::HttpRequest request = model;
        request.body = {'{', '}'};
        handler.handle(std::move(request), bridge::HttpResponder([&](base::HttpResponse r) {
                           response = std::move(r);
                       }));
        benchmark::DoNotOptimize(response.body.data());
    }
    if (response.status != 200 || response.headers.get("Sorel-Response") != "error")
        state.SkipWithError("the request was not refused");
}
BENCHMARK(SchemeRemoteRefusal);

void MessageRemoteRefusal(benchmark::State& state) {
    Bridge b;
    const bridge::MessageHandler handler("main", b.dispatcher, b.channels, b.windows);
    const std::string text = nlohmann::json{
        {"cmd", "plugin:window|title"},
        {"callback", 3735928559u},
        {"error", 3405691582u},
        {"options", {{"customProtocolIpcBlocked", true}}},
        {"payload", nlohmann::json::object()},
        {"__SOREL_INVOKE_KEY__",
         b.key}}.dump();
    benchmark::IterationCount evaluated = 0;
    for (auto _ : state) {
        handler.handle(text, "https://app.fendrel.org/login");
        evaluated += static_cast<benchmark::IterationCount>(b.webview->take_scripts().size());
    }
    if (evaluated != state.iterations())
        state.SkipWithError("the message was not answered");
}
BENCHMARK(MessageRemoteRefusal);

// A local page sends bytes to a module that hands them back: decode, dispatch and answer, with
// the body moved all the way round.
void SchemeBytesRoundTrip(benchmark::State& state) {
    Bridge b;
    const bridge::SchemeHandler handler("main", b.dispatcher, b.windows);
    const base::HttpRequest model = b.request("http://ipc.localhost/plugin%3Abench%7Cecho",
                                              "http://sorel.localhost", "application/octet-stream");
    base::Bytes body(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        base::HttpRequest request = model;
        request.body = std::move(body);
        handler.handle(std::move(request), bridge::HttpResponder([&](base::HttpResponse r) {
                           body = std::move(r.body);
                       }));
        benchmark::DoNotOptimize(body.data());
    }
    if (body.size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the body did not come back");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SchemeBytesRoundTrip)->Arg(1 << 20)->Arg(16 << 20);

// The yardstick: one copy of the same bytes.
void MemcpyOfTheBody(benchmark::State& state) {
    const base::Bytes source(static_cast<std::size_t>(state.range(0)), 0x5A);
    base::Bytes target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MemcpyOfTheBody)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
