/*
 * Drives the host with request lines over a bridge built from the real application builder and a
 * fake window registry, then checks the JSON lines that come back. HostFixture wires these
 * together and records each output line, while its helpers build scheme requests that carry the
 * bridge's own invoke key. The tests cover the kinds `scheme`, `message`, `scripts` and `key`, the
 * order of answers and the error lines. A last test checks the Base64 functions without a host.
 */
#include "host_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_builder.hpp"
#include "base64.hpp"

namespace fendrel::bridge_host {
namespace {

struct HostFixture {
    HostFixture() {
        auto builder = app::create_app_builder(bridge::kWindowsProfile);
        auto builtins = app::construct_builtins(nullptr);
        EXPECT_TRUE(builder && builtins);
        windows->add_window("main");
        webview = windows->add_webview("main", "main");
        // The key has to be copied out before the builder is moved into build_page_bridge on the
        // next line.
        key = builder->invoke_key;
        auto bridge = app::build_page_bridge(std::move(*builder), *builtins, {windows, nullptr});
        EXPECT_TRUE(bridge);
        // The sink captures `this`, so the fixture must stay where it was built. Parsing each line
        // here also checks that the host writes valid JSON.
        host = std::make_unique<Host>(*bridge, windows, webview, [this](const std::string& line) {
            lines.push_back(nlohmann::json::parse(line));
        });
    }

    // Returns the lines written by the time handle_line returns; lines from earlier requests are
    // cleared first, so counts refer to this request alone.
    std::vector<nlohmann::json> send(const nlohmann::json& request) {
        lines.clear();
        host->handle_line(request.dump());
        return lines;
    }

    nlohmann::json scheme(std::string url, nlohmann::json headers, std::string body = "") {
        return {{"id", 1},
                {"kind", "scheme"},
                {"method", "POST"},
                {"url", std::move(url)},
                {"headers", std::move(headers)},
                {"body_b64", base64_encode(base::Bytes(body.begin(), body.end()))}};
    }

    // The origin is the part that tests vary to appear as a local or a foreign page; the callback
    // ids 1 and 2 and the valid key stay the same.
    nlohmann::json headers(std::string origin) const {
        return {{"Origin", std::move(origin)},
                {"Content-Type", "application/json"},
                {"Sorel-Callback", "1"},
                {"Sorel-Error", "2"},
                {"Sorel-Invoke-Key", key}};
    }

    std::shared_ptr<bridge::testing::FakeWindowRegistry> windows =
        std::make_shared<bridge::testing::FakeWindowRegistry>();
    std::shared_ptr<bridge::testing::FakeWebview> webview;
    std::string key;
    std::unique_ptr<Host> host;
    std::vector<nlohmann::json> lines;
};

// Undecodable text yields a marker instead of an empty string, so that a comparison fails with a
// readable message.
std::string body_of(const nlohmann::json& line) {
    auto bytes = base64_decode(line.at("body_b64").get<std::string>());
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(not base64)";
}

TEST(BridgeHost, SchemeRequestsAreAnsweredWithTheResponse) {
    HostFixture fixture;
    // The path is percent-encoded: %3A is ':' and %7C is '|', giving the command
    // plugin:window|title. From a foreign origin the refusal still has status 200, and the
    // Sorel-Response header is what marks it as an error.
    auto lines = fixture.send(fixture.scheme("http://ipc.localhost/plugin%3Awindow%7Ctitle",
                                             fixture.headers("https://example.org")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"], 1);
    EXPECT_EQ(lines[0]["status"], 200);
    EXPECT_EQ(lines[0]["reason"], "OK");
    EXPECT_EQ(lines[0]["headers"]["Sorel-Response"], "error");
    EXPECT_EQ(body_of(lines[0]), R"("Command plugin:window|title not allowed by ACL")");

    // The same command from the local origin is allowed. The body is JSON, so the title arrives
    // with its quotes.
    lines = fixture.send(fixture.scheme("http://ipc.localhost/plugin%3Awindow%7Ctitle",
                                        fixture.headers("http://sorel.localhost")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(body_of(lines[0]), R"("Fendrel")");
}

TEST(BridgeHost, ScriptsEvaluatedDuringARequestFollowItsAnswer) {
    HostFixture fixture;
    const auto lines = fixture.send(fixture.scheme("http://ipc.localhost/plugin%3Aevent%7Clisten",
                                                   fixture.headers("http://sorel.localhost"),
                                                   R"({"event":"sorel://resize","handler":9})"));
    // Listening produces both a response and one script. The response is written while the handler
    // runs and the script is flushed afterwards, so they arrive in this order under the same id.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["status"], 200);
    ASSERT_EQ(lines[1]["eval"].size(), 1u);
    EXPECT_EQ(lines[1]["id"], 1);
}

TEST(BridgeHost, UnansweredRequestsSayNone) {
    HostFixture fixture;
    nlohmann::json headers = fixture.headers("https://example.org");
    // Twenty 'x' characters stand in for the key and do not match it. The bridge then drops the
    // responder without answering, and the watch in the host writes the "none" line.
    headers["Sorel-Invoke-Key"] = std::string(20, 'x');
    auto lines = fixture.send(fixture.scheme("http://ipc.localhost/x", headers));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], nlohmann::json({{"id", 1}, {"none", true}}));

    const nlohmann::json message{{"cmd", "title"},
                                 {"callback", 1},
                                 {"error", 2},
                                 {"payload", {}},
                                 {"__SOREL_INVOKE_KEY__", std::string(20, 'x')}};
    // On the message path there is no responder to drop; "none" comes from finding no scripts. The
    // string id also shows that ids are echoed with their JSON type.
    lines = fixture.send({{"id", "m"},
                          {"kind", "message"},
                          {"url", "https://example.org/"},
                          {"text", message.dump()}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], nlohmann::json({{"id", "m"}, {"none", true}}));
}

TEST(BridgeHost, MessagesAnswerWithScripts) {
    HostFixture fixture;
    const nlohmann::json message{{"cmd", "title"},
                                 {"callback", 1},
                                 {"error", 2},
                                 {"payload", {}},
                                 {"__SOREL_INVOKE_KEY__", fixture.key}};
    const auto lines = fixture.send({{"id", 2},
                                     {"kind", "message"},
                                     {"url", "https://example.org/"},
                                     {"text", message.dump()}});
    ASSERT_EQ(lines.size(), 1u);
    // The key is valid but the command is refused, so the script runs callback 2, the `error` id,
    // and not callback 1.
    EXPECT_EQ(lines[0]["eval"], nlohmann::json::array({"window.__SOREL_INTERNALS__.runCallback(2, "
                                                       "\"Command title not allowed by ACL\")"}));
}

TEST(BridgeHost, ScriptsKeyAndErrors) {
    HostFixture fixture;
    auto lines = fixture.send({{"id", 3}, {"kind", "scripts"}});
    ASSERT_EQ(lines.size(), 1u);
    // One script for the message channel plus seven page scripts. The first must be the WebView2
    // variant, since the fixture builds the bridge with the Windows profile.
    ASSERT_EQ(lines[0]["scripts"].size(), 8u);
    EXPECT_EQ(lines[0]["scripts"][0],
              std::string(bridge::ipc_object_script(bridge::MessageChannel::webview2)));

    lines = fixture.send({{"id", 4}, {"kind", "key"}});
    EXPECT_EQ(lines.at(0)["key"], fixture.key);

    // In turn: an unknown kind, no kind, a scheme request without `method`, and a body outside the
    // alphabet. "***" passes the length check, as 3 % 4 is 3, and fails at its first character.
    for (const nlohmann::json& bad :
         {nlohmann::json({{"id", 5}, {"kind", "moon"}}), nlohmann::json({{"id", 6}}),
          nlohmann::json({{"id", 7}, {"kind", "scheme"}, {"url", "http://ipc.localhost/"}}),
          nlohmann::json({{"id", 8},
                          {"kind", "scheme"},
                          {"method", "POST"},
                          {"url", "http://ipc.localhost/"},
                          {"body_b64", "***"}})}) {
        lines = fixture.send(bad);
        ASSERT_EQ(lines.size(), 1u) << bad.dump();
        EXPECT_EQ(lines[0]["id"], bad["id"]);
        EXPECT_TRUE(lines[0]["error"].is_string()) << lines[0].dump();
    }
    fixture.lines.clear();
    // Called directly because send would dump the text as a quoted JSON string, which parses. With
    // no id to read, the error line carries null.
    fixture.host->handle_line("not json");
    ASSERT_EQ(fixture.lines.size(), 1u);
    EXPECT_TRUE(fixture.lines[0]["id"].is_null());
    EXPECT_TRUE(fixture.lines[0]["error"].is_string());
}

TEST(Base64, RoundTrips) {
    for (std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        const base::Bytes bytes(text.begin(), text.end());
        const std::string encoded = base64_encode(bytes);
        // Padding fills the last group, so the encoded lengths for these texts are 0, 4, 4, 4, 8,
        // 8 and 8.
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(base64_decode(encoded), bytes) << text;
    }
    EXPECT_EQ(base64_encode({'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // Both texts are one character longer than a multiple of four (5 and 1), so the length check
    // already rejects them.
    EXPECT_FALSE(base64_decode("Zm9v*"));
    EXPECT_FALSE(base64_decode("Z"));
}

}  // namespace
}  // namespace fendrel::bridge_host
