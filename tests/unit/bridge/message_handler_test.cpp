/*
 * Follows a page's message from its JSON text to what the page gets back. MessageHandler parses
 * the text and passes it to a real Dispatcher; the answer returns as a script run in a
 * FakeWebview, as parked data that the page fetches through SchemeHandler, or as a reply string
 * when the sender is unnamed. Fixture joins these parts with a module that answers in any
 * requested size, so tests can sit exactly on a size limit. The parser and the answer scripts are
 * also tested alone.
 */
#include "bridge/message_handler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/page_limits.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/answer_script.hpp"
#include "bridge/channel.hpp"
#include "bridge/scheme_handler.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::bridge {
namespace {

constexpr std::string_view kKey = "0123456789abcdefABCD";
constexpr std::string_view kLocal = "http://sorel.localhost/index.html";
constexpr std::string_view kHosted = "https://app.fendrel.org/login";

// -- Message parsing --------------------------------------------------------------------------

nlohmann::json valid_message() {
    // Complete and well formed, so a test can spoil one member at a time. The two callback ids
    // differ so that mixing them up would show.
    return {{"cmd", "plugin:window|title"},
            {"callback", 1},
            {"error", 2},
            {"options", {{"headers", {{"X-One", "1"}}}, {"customProtocolIpcBlocked", true}}},
            {"payload", {{"a", 1}}},
            {"__SOREL_INVOKE_KEY__", std::string(kKey)}};
}

TEST(PageMessage, ReadsEveryMember) {
    auto parsed = parse_page_message(valid_message().dump());
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(parsed->command, "plugin:window|title");
    EXPECT_EQ(parsed->callback, 1u);
    EXPECT_EQ(parsed->error, 2u);
    EXPECT_EQ(parsed->payload, nlohmann::json({{"a", 1}}));
    // Written as "X-One" and asked for as "x-one": header lookup ignores case.
    EXPECT_EQ(parsed->headers.get("x-one"), "1");
    EXPECT_TRUE(parsed->custom_protocol_ipc_blocked);
    EXPECT_EQ(parsed->invoke_key, kKey);
}

TEST(PageMessage, OptionsAndTheirMembersAreOptional) {
    for (const nlohmann::json& options :
         {nlohmann::json(), nlohmann::json::object(), nlohmann::json({{"headers", {}}}),
          nlohmann::json({{"headers", nlohmann::json::object()}})}) {
        nlohmann::json message = valid_message();
        // A null in the list stands for a message without the member, so it is erased here and not
        // sent as null.
        if (options.is_null()) {
            message.erase("options");
        } else {
            message["options"] = options;
        }
        auto parsed = parse_page_message(message.dump());
        ASSERT_TRUE(parsed) << message.dump() << ": " << parsed.error().message();
        EXPECT_TRUE(parsed->headers.empty());
        EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
    }
}

TEST(PageMessage, NullPayloadIsAPayload) {
    nlohmann::json message = valid_message();
    // Null counts as present; only a message with no payload member at all is refused, as the
    // table below shows.
    message["payload"] = nullptr;
    EXPECT_TRUE(parse_page_message(message.dump()));
}

TEST(PageMessage, RefusesMissingOrMistypedMembers) {
    struct Case {
        std::string_view member;
        std::optional<nlohmann::json> value;  // nullopt: removed
        std::string_view named;               // what the error text must mention
    };
    // Callback ids must be whole numbers that fit 32 unsigned bits: -1, 4294967296, 1.5 and the
    // string "1" are all refused. Header values must be strings, so the number 1 fails too.
    const Case cases[] = {
        {"cmd", std::nullopt, "cmd"},
        {"cmd", 5, "cmd"},
        {"callback", std::nullopt, "callback"},
        {"callback", -1, "callback"},
        {"callback", 4294967296LL, "callback"},
        {"callback", 1.5, "callback"},
        {"callback", "1", "callback"},
        {"error", std::nullopt, "error"},
        {"payload", std::nullopt, "payload"},
        {"__SOREL_INVOKE_KEY__", std::nullopt, "__SOREL_INVOKE_KEY__"},
        {"__SOREL_INVOKE_KEY__", nullptr, "__SOREL_INVOKE_KEY__"},
        {"options", "x", "options"},
        {"options", nlohmann::json({{"headers", {{"A", 1}}}}), "headers"},
        {"options", nlohmann::json({{"headers", "A: 1"}}), "headers"},
        {"options", nlohmann::json({{"customProtocolIpcBlocked", "yes"}}),
         "customProtocolIpcBlocked"},
    };
    for (const Case& c : cases) {
        nlohmann::json message = valid_message();
        if (c.value) {
            message[std::string(c.member)] = *c.value;
        } else {
            message.erase(std::string(c.member));
        }
        auto parsed = parse_page_message(message.dump());
        // Asserted, because error() may be read only when the result holds no value.
        ASSERT_FALSE(parsed) << message.dump();
        // For a fault inside options the text must name the inner member, such as "headers", and
        // not just "options".
        EXPECT_NE(parsed.error().message().find(c.named), std::string::npos)
            << parsed.error().message();
    }
    // Valid JSON that is not an object, JSON that breaks off, and empty text are refused as well.
    EXPECT_FALSE(parse_page_message("[1]"));
    EXPECT_FALSE(parse_page_message("{"));
    EXPECT_FALSE(parse_page_message(""));
}

// -- The answer script rule -------------------------------------------------------------------

std::string array_of_size(std::size_t size) {
    // "[" + digits + "]" of exactly `size` bytes.
    return "[" + std::string(size - 2, '1') + "]";
}

// Sizes are written out rather than taken from the constants, so that an edit of a constant
// fails here.
TEST(AnswerScript, WrapsLargeObjectsAndArraysOnly) {
    // 10240 bytes is the largest array written out plainly; one byte more and it goes through
    // JSON.parse.
    EXPECT_EQ(answer_value(array_of_size(10240)), array_of_size(10240));
    EXPECT_EQ(answer_value(array_of_size(10241)), "JSON.parse('" + array_of_size(10241) + "')");
    // This text is 10252 bytes long, above the threshold, yet stays as it is because it is neither
    // an object nor an array.
    const std::string long_string = "\"" + std::string(10250, 'a') + "\"";
    EXPECT_EQ(answer_value(long_string), long_string);
    // In the raw literal, \n is a backslash and an n, the JSON escape. Within the single-quoted
    // script string the apostrophe gains a backslash and the backslash is doubled, so JSON.parse
    // receives the original text again.
    const std::string object = R"({"it's":")" + std::string(10240, 'b') + R"(\n"})";
    EXPECT_EQ(answer_value(object),
              R"(JSON.parse('{"it\'s":")" + std::string(10240, 'b') + R"(\\n"}'))");
    // A script literal of 2^30 - 2 characters is more than a unit test should build.
    EXPECT_EQ(kLiteralLimit, 1073741822u);
    EXPECT_EQ(answer_script(7, "null"), "window.__SOREL_INTERNALS__.runCallback(7, null)");
}

TEST(AnswerScript, ValuesAreWrittenAsTheirJsonText) {
    const nlohmann::json values[] = {"Command plugin:window|title not allowed by ACL",
                                     "say \"hi\"",
                                     "tab\there",
                                     "",
                                     42,
                                     nullptr,
                                     {{"a", 1}}};
    // value_answer_script must give the same script as dumping the value first. The list mixes
    // strings with and without characters to escape, an empty one, a number, null and an object.
    for (const nlohmann::json& value : values) {
        EXPECT_EQ(value_answer_script(9, value), answer_script(9, value.dump())) << value.dump();
    }
}

// -- The handler ------------------------------------------------------------------------------

// A module that answers with a JSON text or bytes of the size the payload asks for.
class SizedAnswerModule final : public Module {
  public:
    // Takes the name "window" so that it serves the "plugin:window|..." commands granted in the
    // Fixture.
    std::string_view name() const override { return "window"; }
    HandleResult handle(InvokeRequest request, Responder responder, const Invocation&) override {
        // std::get throws for a body that is not JSON, so these commands need a JSON payload, and
        // an object for the size to be read from.
        const auto& body = std::get<nlohmann::json>(request.body);
        const std::size_t size = body.value("size", std::size_t{0});
        if (request.command == "json") {
            std::move(responder)(JsonAnswer{array_of_size(size)});
        } else if (request.command == "text") {
            // The two quotes count towards the size: 20000 gives 19998 letters. A size below 2
            // would wrap around in the subtraction, so callers must ask for at least 2.
            std::move(responder)(JsonAnswer{"\"" + std::string(size - 2, 'x') + "\""});
        } else if (request.command == "bytes") {
            std::move(responder)(BytesAnswer{base::Bytes(size, 7)});
        } else {
            // A command outside the three goes back with its responder unused.
            return Declined{std::move(responder)};
        }
        return Handled{};
    }
};

// One window "main" that holds two web views, "main" and "other". Both share the window that the
// grants name, so a difference between them comes from the web view label alone.
struct Fixture {
    Fixture() {
        windows->add_window("main");
        webview = windows->add_webview("main", "main");
        other = windows->add_webview("other", "main");
        auto policy = std::make_shared<AccessPolicy>();
        for (const char* command : {"plugin:window|json", "plugin:window|text",
                                    "plugin:window|bytes", "plugin:window|missing"}) {
            policy->allowed_commands[command].push_back(
                GrantRow{LocalContext{}, {*base::Glob::compile("main")}, {}, std::nullopt});
        }
        auto modules = std::make_shared<ModuleRegistry>();
        EXPECT_TRUE(modules->add(std::make_shared<SizedAnswerModule>()));
        // Has no row in the policy above: the dispatcher exempts the fetch command by its exact
        // name.
        EXPECT_TRUE(modules->add(std::make_shared<ChannelModule>(channels)));
        dispatcher = std::make_shared<Dispatcher>(std::string(kKey), policy, modules, nullptr,
                                                  std::make_shared<OriginClassifier>(),
                                                  [](std::string_view) {});
    }

    // Posts a message from web view "main" and returns the scripts evaluated in it.
    std::vector<std::string> post(const nlohmann::json& message, std::string_view page = kLocal) {
        // A new handler for each message, so nothing carries over between posts except what lies
        // in the channel queue. It also reads the dispatcher member anew, which lets a test swap
        // it.
        MessageHandler handler("main", dispatcher, channels, windows);
        handler.handle(message.dump(), page);
        // Read through the fixture's own pointer and not the registry, so this works even after
        // the web view was removed there.
        return webview->take_scripts();
    }

    static nlohmann::json message(std::string command, std::size_t size, bool blocked) {
        // Success goes to callback 100 and refusal to 200, so the number in a script tells which
        // way the answer went.
        return {{"cmd", std::move(command)},
                {"callback", 100},
                {"error", 200},
                {"options", {{"customProtocolIpcBlocked", blocked}}},
                {"payload", {{"size", size}}},
                {"__SOREL_INVOKE_KEY__", std::string(kKey)}};
    }

    // Posts a message whose sender the engine does not name; returns the replies it got (at most
    // one) and checks that nothing was evaluated in the web view meanwhile.
    std::vector<std::string> post_unnamed(
        std::string_view text, DiagnosticSink diagnostics = [](std::string_view) {}) {
        std::vector<std::string> replies;
        MessageHandler handler("main", dispatcher, channels, windows, std::move(diagnostics));
        // The callback refers to a local vector, so replies must arrive before this function
        // returns; the modules used with it answer within the call.
        handler.handle_from_unnamed_sender(
            text, [&replies](std::string reply) { replies.push_back(std::move(reply)); });
        EXPECT_TRUE(webview->take_scripts().empty());
        return replies;
    }

    // Fetches a data id over the request scheme, as the page's fetch script does.
    base::HttpResponse fetch(std::string_view webview_label, std::string id) {
        base::HttpRequest request;
        request.method = "POST";
        // %3A is a colon and %7C a bar, so the path names plugin:__SOREL_CHANNEL__|fetch.
        request.url = "http://ipc.localhost/plugin%3A__SOREL_CHANNEL__%7Cfetch";
        request.headers.append("Content-Type", "application/json");
        request.headers.append("Sorel-Invoke-Key", std::string(kKey));
        request.headers.append("Origin", std::string(kLocal));
        request.headers.append("Sorel-Callback", "1");
        request.headers.append("Sorel-Error", "2");
        request.headers.append("Sorel-Channel-Id", std::move(id));
        // Stays a default response when no answer comes. The responder refers to this local, which
        // holds because the channel module answers before handle returns.
        base::HttpResponse out;
        SchemeHandler(std::string(webview_label), dispatcher, windows)
            .handle(std::move(request),
                    HttpResponder([&](base::HttpResponse response) { out = std::move(response); }));
        return out;
    }

    std::shared_ptr<testing::FakeWindowRegistry> windows =
        std::make_shared<testing::FakeWindowRegistry>();
    std::shared_ptr<testing::FakeWebview> webview;
    std::shared_ptr<testing::FakeWebview> other;
    // Shared by the message handler, which parks data, and the channel module, which takes it out.
    // With two separate queues each fetch would end in "data not found".
    std::shared_ptr<ChannelDataQueue> channels = std::make_shared<ChannelDataQueue>();
    std::shared_ptr<Dispatcher> dispatcher;
};

// The data id in a fetch script, or "" when the script is something else.
std::string parked_id(const std::string& script) {
    const std::string marker = "'Sorel-Channel-Id': '";
    const std::size_t at = script.find(marker);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + marker.size();
    // The id runs from the end of the marker to the next quote: "'Sorel-Channel-Id': '42' }" gives
    // "42".
    return script.substr(begin, script.find('\'', begin) - begin);
}

std::string body_text(const base::HttpResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

TEST(MessageHandler, UnreadableMessageOnlyReachesTheConsole) {
    Fixture fixture;
    nlohmann::json message = Fixture::message("plugin:window|json", 10, false);
    // The callback ids are still in the text, but a message that fails to parse uses neither of
    // them.
    message.erase("cmd");
    const auto scripts = fixture.post(message);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].starts_with("console.error(\"")) << scripts[0];
    EXPECT_NE(scripts[0].find("cmd"), std::string::npos) << scripts[0];
    EXPECT_EQ(fixture.channels->size(), 0u);
}

TEST(MessageHandler, RefusalGoesToTheErrorCallback) {
    Fixture fixture;
    // The grant covers local pages only, so the hosted address alone causes the refusal.
    const auto scripts = fixture.post(Fixture::message("plugin:window|json", 10, false), kHosted);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0],
              "window.__SOREL_INTERNALS__.runCallback(200, \"Command plugin:window|json not "
              "allowed by ACL\")");
}

TEST(MessageHandler, WrongKeyEvaluatesNothing) {
    Fixture fixture;
    nlohmann::json message = Fixture::message("plugin:window|json", 10, false);
    // Only the last character differs from the right key. The page is told nothing, not even
    // through its error callback.
    message["__SOREL_INVOKE_KEY__"] = "0123456789abcdefABCE";
    EXPECT_TRUE(fixture.post(message).empty());
}

TEST(MessageHandler, GoneWebviewEvaluatesNothing) {
    Fixture fixture;
    // The handler can no longer find the web view, while the fixture's pointer still shows whether
    // anything was run in it.
    fixture.windows->remove_webview("main");
    fixture.post(Fixture::message("plugin:window|json", 10, false));
    EXPECT_TRUE(fixture.webview->take_scripts().empty());
}

TEST(MessageHandler, AnswerLaterAfterTheWebviewIsGoneIsDropped) {
    Fixture fixture;
    // Holds the responder beyond the module's handle call, so that the test can answer after the
    // web view has gone.
    auto kept = std::make_shared<Responder>();
    class LaterModule final : public Module {
      public:
        explicit LaterModule(std::shared_ptr<Responder> slot) : slot_(std::move(slot)) {}
        std::string_view name() const override { return "later"; }
        HandleResult handle(InvokeRequest, Responder responder, const Invocation&) override {
            *slot_ = std::move(responder);
            return Handled{};
        }

      private:
        std::shared_ptr<Responder> slot_;
    };
    auto modules = std::make_shared<ModuleRegistry>();
    ASSERT_TRUE(modules->add(std::make_shared<LaterModule>(kept)));
    auto policy = std::make_shared<AccessPolicy>();
    // Must be replaced before post(), which hands the current dispatcher to its handler.
    fixture.dispatcher =
        std::make_shared<Dispatcher>(std::string(kKey), policy, modules, nullptr,
                                     std::make_shared<OriginClassifier>(), [](std::string_view) {});
    // Added after the dispatcher was built, yet effective: both hold the same policy object.
    policy->allowed_commands["plugin:later|x"].push_back(
        GrantRow{LocalContext{}, {*base::Glob::compile("main")}, {}, std::nullopt});
    fixture.post(Fixture::message("plugin:later|x", 10, false));
    // Shows that the module was reached and stored its responder; otherwise the steps below would
    // prove nothing.
    ASSERT_TRUE(static_cast<bool>(*kept));
    std::weak_ptr<testing::FakeWebview> watch = fixture.webview;
    // The registry and the fixture hold the owning references known to the test. Once both are
    // dropped, the pointer expires only if the stored responder does not own the web view too.
    fixture.windows->remove_webview("main");
    fixture.webview.reset();
    EXPECT_TRUE(watch.expired()) << "the responder must not keep the web view alive";
    // The answer finds no web view and has to be dropped quietly; getting past this call is the
    // check.
    std::move (*kept)(json_answer(1));
}

struct ChannelCase {
    std::string_view command;
    std::size_t size;
    bool parked;
};

TEST(MessageHandler, ChannelThresholds) {
    // Arrays and objects are parked from 8192 bytes on, raw bytes from 1024 on. The pairs
    // 8191/8192 and 1023/1024 stand on either side of those limits.
    const ChannelCase cases[] = {
        {"plugin:window|json", 8191, false},
        {"plugin:window|json", 8192, true},
        {"plugin:window|json", 20000, true},
        {"plugin:window|text", 20000, false},  // not an object or array: never parked
        {"plugin:window|bytes", 1023, false},
        {"plugin:window|bytes", 1024, true},
    };
    for (const ChannelCase& c : cases) {
        // A fresh fixture, so that the queue size checked below counts this case alone.
        Fixture fixture;
        const auto scripts = fixture.post(Fixture::message(std::string(c.command), c.size, false));
        ASSERT_EQ(scripts.size(), 1u) << c.command << " " << c.size;
        const std::string id = parked_id(scripts[0]);
        EXPECT_EQ(!id.empty(), c.parked) << c.command << " " << c.size << ": " << scripts[0];
        EXPECT_EQ(fixture.channels->size(), c.parked ? 1u : 0u);
        if (c.parked) {
            // The script carries only the id. The page fetches the data itself and hands it to the
            // success callback 100; a failed fetch goes to the console and not to callback 200.
            EXPECT_EQ(scripts[0],
                      "window.__SOREL_INTERNALS__.invoke('plugin:__SOREL_CHANNEL__|fetch', null, "
                      "{ headers: { 'Sorel-Channel-Id': '" +
                          id +
                          "' } }).then((response) => "
                          "window.__SOREL_INTERNALS__.runCallback(100, "
                          "response)).catch(console.error)");
        } else {
            EXPECT_TRUE(scripts[0].starts_with("window.__SOREL_INTERNALS__.runCallback(100, "))
                << scripts[0];
        }
    }
}

TEST(MessageHandler, SmallBytesArriveAsAnArrayBuffer) {
    Fixture fixture;
    const auto scripts = fixture.post(Fixture::message("plugin:window|bytes", 3, false));
    ASSERT_EQ(scripts.size(), 1u);
    // Below 1024 bytes the values are written into the script as numbers, and .buffer turns the
    // typed array into the ArrayBuffer the page expects.
    EXPECT_EQ(scripts[0],
              "window.__SOREL_INTERNALS__.runCallback(100, new Uint8Array([7,7,7]).buffer)");
}

TEST(MessageHandler, ParkedDataIsFetchedOnceByItsOwnWebview) {
    Fixture fixture;
    const auto scripts = fixture.post(Fixture::message("plugin:window|json", 20000, false));
    ASSERT_EQ(scripts.size(), 1u);
    const std::string id = parked_id(scripts[0]);
    ASSERT_FALSE(id.empty());

    // The stranger tries first on purpose: if its attempt used up the entry, the fetch by "main"
    // that follows would fail.
    const base::HttpResponse stranger = fixture.fetch("other", id);
    // The quotes are part of the body, because the error text is sent as a JSON string.
    EXPECT_EQ(body_text(stranger), R"("data not found")");

    const base::HttpResponse fetched = fixture.fetch("main", id);
    EXPECT_EQ(fetched.headers.get("Sorel-Response"), "ok");
    EXPECT_EQ(fetched.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(body_text(fetched), array_of_size(20000));

    // The successful fetch removed the entry, so the same id is now unknown to its owner as well.
    EXPECT_EQ(body_text(fixture.fetch("main", id)), R"("data not found")");
    EXPECT_EQ(body_text(fixture.fetch("main", "abc")), R"("missing channel id header")");
}

TEST(MessageHandler, ParkedBytesAreFetchedAsBytes) {
    Fixture fixture;
    const auto scripts = fixture.post(Fixture::message("plugin:window|bytes", 5000, false));
    const std::string id = parked_id(scripts.at(0));
    const base::HttpResponse fetched = fixture.fetch("main", id);
    // The content type tells the page how to read the body: octet-stream for bytes, where the JSON
    // answer in the test above has application/json.
    EXPECT_EQ(fetched.headers.get("Content-Type"), "application/octet-stream");
    EXPECT_EQ(fetched.body, base::Bytes(5000, 7));
}

TEST(MessageHandler, BlockedPagesGetAnswersDirectly) {
    Fixture fixture;
    // 20000 bytes would be parked without the flag. With it the array travels in the script, and
    // being above 10240 bytes it is wrapped in JSON.parse.
    auto scripts = fixture.post(Fixture::message("plugin:window|json", 20000, true));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], "window.__SOREL_INTERNALS__.runCallback(100, JSON.parse('" +
                              array_of_size(20000) + "'))");

    // 6000 bytes make a JSON array longer than the wrap threshold.
    scripts = fixture.post(Fixture::message("plugin:window|bytes", 6000, true));
    ASSERT_EQ(scripts.size(), 1u);
    // 6000 sevens, 5999 commas and two brackets make 12001 bytes, above 10240. The page receives a
    // plain array of numbers here, not an ArrayBuffer.
    EXPECT_TRUE(
        scripts[0].starts_with("window.__SOREL_INTERNALS__.runCallback(100, JSON.parse('[7,7,7,"))
        << scripts[0].substr(0, 80);
    EXPECT_EQ(fixture.channels->size(), 0u);
}

TEST(MessageHandler, FetchOverTheMessageChannelIsAnsweredDirectly) {
    Fixture fixture;
    // Park 20000 bytes of JSON for "main", then fetch it over the message channel.
    const std::string id =
        parked_id(fixture.post(Fixture::message("plugin:window|json", 20000, false)).at(0));
    // The answer to a fetch must not be parked in turn, however large: the page would get a new id
    // to fetch the same data with, and so on without end.
    nlohmann::json fetch = Fixture::message("plugin:__SOREL_CHANNEL__|fetch", 0, false);
    fetch["options"]["headers"] = {{"Sorel-Channel-Id", id}};
    const auto scripts = fixture.post(fetch);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], "window.__SOREL_INTERNALS__.runCallback(100, JSON.parse('" +
                              array_of_size(20000) + "'))");
    // Zero shows both that the entry was taken and that the answer was not parked again.
    EXPECT_EQ(fixture.channels->size(), 0u);
}

TEST(MessageHandler, UnreadablePageAddressReachesTheConsole) {
    Fixture fixture;
    // The message itself is valid; only the page address "::" cannot be parsed, so the sender's
    // origin cannot be decided and neither callback is used.
    const auto scripts = fixture.post(Fixture::message("plugin:window|json", 10, false), "::");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].starts_with("console.error(")) << scripts[0];
}

// -- Messages whose sender the engine does not name ------------------------------------------

TEST(UnnamedSender, CountsAsRemoteWhateverTheMessageSays) {
    Fixture fixture;
    // Granted to the shell's own content, refused here: nothing names the sender.
    EXPECT_EQ(fixture.post_unnamed(Fixture::message("plugin:window|json", 10, false).dump()),
              std::vector<std::string>{
                  R"({"callback":200,"value":"Command plugin:window|json not allowed by ACL"})"});
}

TEST(UnnamedSender, ChannelAnswersComeWholeInTheReply) {
    Fixture fixture;
    std::string sevens;
    // Builds the 2000 comma-separated sevens that the "bytes" answer is expected to hold.
    for (int i = 0; i < 2000; ++i) {
        sevens += i == 0 ? "7" : ",7";
    }
    // Both sizes lie above their parking limits, 8192 for JSON and 1024 for bytes, so the first
    // message yields an id.
    for (const auto& [command, size, expected] :
         {std::tuple{"plugin:window|json", 20000,
                     R"({"callback":100,"value":)" + array_of_size(20000) + "}"},
          std::tuple{"plugin:window|bytes", 2000,
                     R"({"callback":100,"bytes":[)" + sevens + "]}"}}) {
        // Parked for "main" by a message of its own content, fetched by an unnamed sender.
        const std::string id =
            parked_id(fixture.post(Fixture::message(command, size, false)).at(0));
        ASSERT_FALSE(id.empty()) << command;
        nlohmann::json fetch = Fixture::message("plugin:__SOREL_CHANNEL__|fetch", 0, false);
        fetch["options"]["headers"] = {{"Sorel-Channel-Id", id}};
        // The fetch command needs no grant, and the handler's label "main" matches the owner of
        // the data, so even an unnamed sender gets it. JSON arrives under "value" and bytes under
        // "bytes", whole at either size.
        EXPECT_EQ(fixture.post_unnamed(fetch.dump()), std::vector<std::string>{expected})
            << command;
        EXPECT_EQ(fixture.channels->size(), 0u);
    }
}

TEST(UnnamedSender, UnreadableMessageIsRepliedToTheConsole) {
    Fixture fixture;
    // The member is present but is a number, which the parser refuses.
    const auto replies = fixture.post_unnamed("{\"cmd\": 1}");
    ASSERT_EQ(replies.size(), 1u);
    const auto reply = nlohmann::json::parse(replies[0]);
    ASSERT_TRUE(reply.contains("consoleError")) << replies[0];
    // With no callback id in it, the reply can reach only the console.
    EXPECT_FALSE(reply.contains("callback"));
}

TEST(UnnamedSender, WrongKeyGetsNoReply) {
    Fixture fixture;
    nlohmann::json message = Fixture::message("plugin:__SOREL_CHANNEL__|fetch", 0, false);
    // With the right key this message would be answered "missing channel id header", so an empty
    // result can come only from the key.
    message["__SOREL_INVOKE_KEY__"] = "0123456789abcdefABCE";
    EXPECT_TRUE(fixture.post_unnamed(message.dump()).empty());
}

TEST(PageMessageLimit, AMessageOverTheLimitIsDroppedWithOneLine) {
    Fixture fixture;
    // A well-formed message one byte over the limit: its payload pads it out.
    nlohmann::json message = Fixture::message("plugin:__SOREL_CHANNEL__|fetch", 0, false);
    // An empty payload gives the size of everything around it. Each 'x' needs no escape and adds
    // exactly one byte, so the total can be set to the byte.
    message["payload"] = "";
    const std::size_t frame = message.dump().size();
    message["payload"] = std::string(base::kMaxPageData + 1 - frame, 'x');
    const std::string text = message.dump();
    ASSERT_EQ(text.size(), base::kMaxPageData + 1);

    std::vector<std::string> lines;
    const DiagnosticSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
    EXPECT_TRUE(fixture.post_unnamed(text, sink).empty());
    // The same text goes through the other entry point too, so that both are shown to check the
    // limit; that makes two lines in all.
    MessageHandler("main", fixture.dispatcher, fixture.channels, fixture.windows, sink)
        .handle(text, kLocal);
    EXPECT_TRUE(fixture.webview->take_scripts().empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "a page message of 67108865 bytes was dropped: the limit is 67108864 bytes");

    // At the limit it is read and answered.
    message["payload"] = std::string(base::kMaxPageData - frame, 'x');
    // The limit is inclusive: exactly 67108864 bytes are still parsed. The answer is an error only
    // because the fetch has no id header.
    EXPECT_EQ(fixture.post_unnamed(message.dump(), sink),
              std::vector<std::string>{R"({"callback":200,"value":"missing channel id header"})"});
    // Still the two lines from before, so the accepted message logged nothing.
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace fendrel::bridge
