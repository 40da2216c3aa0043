#include "page_scripts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_builder.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/script_list.hpp"
#include "bridge/script_template.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::bridge {
namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// -- Template filling -------------------------------------------------------------------------

TEST(ScriptValue, IsJsonParseOfTheEscapedJsonText) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {"windows", R"(JSON.parse('"windows"'))"},
        {"it's", R"(JSON.parse('"it\'s"'))"},
        {"a\\b", R"(JSON.parse('"a\\\\b"'))"},
        {"line\nbreak", R"(JSON.parse('"line\\nbreak"'))"},
        {"quote\"", R"(JSON.parse('"quote\\""'))"},
        {nlohmann::json::object({{"pattern", "brownfield"}}),
         R"(JSON.parse('{"pattern":"brownfield"}'))"},
        {42, "JSON.parse('42')"},
    };
    for (const auto& [value, script] : cases) {
        EXPECT_EQ(script_value(value), script) << value.dump();
    }
}

TEST(FillTemplate, ReplacesEveryOccurrenceInOrder) {
    EXPECT_EQ(fill_template("a __X__ b __X__", {{"__X__", "1"}}), "a 1 b 1");
    // A replacement may hold a later placeholder, which is then filled; never an earlier one.
    EXPECT_EQ(fill_template("__A__ __B__", {{"__A__", "__B__"}, {"__B__", "2"}}), "2 2");
    // The order of the list counts, not the position in the text: filling `__B__` first gives
    // `__A__ __A__`, and the next pass turns that into `1 1`. In the line after, the pass for
    // `__A__` is already over when `__B__` brings one in, so it stays.
    EXPECT_EQ(fill_template("__A__ __B__", {{"__B__", "__A__"}, {"__A__", "1"}}), "1 1");
    EXPECT_EQ(fill_template("__B__", {{"__A__", "x"}, {"__B__", "__A__"}}), "__A__");
    EXPECT_EQ(fill_template("none", {{"__A__", "x"}}), "none");
    EXPECT_EQ(fill_template("__A____A__", {{"__A__", ""}}), "");
}

TEST(RequestTransport, IsRenderedWithTheKeyAndNoPlaceholderIsLeft) {
    auto key = bridge::generate_invoke_key();
    ASSERT_TRUE(key);
    for (const std::string_view os_name : {"windows", "linux"}) {
        const std::string script = render_request_transport(*key, os_name);
        for (std::string_view placeholder :
             {"__RAW_process_ipc_message_fn__", "__TEMPLATE_os_name__",
              "__TEMPLATE_fetch_channel_data_command__", "__TEMPLATE_invoke_key__"}) {
            EXPECT_FALSE(contains(script, placeholder)) << placeholder;
        }
        // Key, system name and command name are inserted as JSON.parse expressions. The message
        // function goes in as raw script text, which is why the last check looks for its source
        // unchanged.
        EXPECT_TRUE(contains(script, "JSON.parse('\"" + *key + "\"')"));
        EXPECT_TRUE(
            contains(script, "const osName = JSON.parse('\"" + std::string(os_name) + "\"')"));
        EXPECT_TRUE(contains(script, R"(JSON.parse('"plugin:__SOREL_CHANNEL__|fetch"'))"));
        EXPECT_TRUE(contains(script, scripts::process_ipc_message_js()));
    }
}

// -- The script list --------------------------------------------------------------------------

// A module with a page script, to see where module scripts go.
class ScriptedModule final : public Module {
  public:
    ScriptedModule(std::string name, std::string script, FrameScope frames)
        : name_(std::move(name)), script_(std::move(script)), frames_(frames) {}
    std::string_view name() const override { return name_; }
    std::optional<PageScript> page_script() const override {
        if (script_.empty()) {
            return std::nullopt;
        }
        return PageScript{script_, frames_};
    }
    HandleResult handle(InvokeRequest, Responder responder, const Invocation&) override {
        return Declined{std::move(responder)};
    }

  private:
    std::string name_;
    std::string script_;
    FrameScope frames_;
};

TEST(ScriptList, OrderAndContent) {
    ModuleRegistry modules;
    ASSERT_TRUE(modules.add(
        std::make_shared<ScriptedModule>("first", "one();", FrameScope::main_frame_only)));
    ASSERT_TRUE(
        modules.add(std::make_shared<ScriptedModule>("silent", "", FrameScope::all_frames)));
    ASSERT_TRUE(
        modules.add(std::make_shared<ScriptedModule>("second", "two();", FrameScope::all_frames)));

    const auto list =
        build_script_list({"records", "records-view", PrototypeFreeze::off, ContentProtocol::http},
                          "TRANSPORT", modules);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].text, scripts::marker_js());
    EXPECT_EQ(list[1].text, "TRANSPORT");
    EXPECT_TRUE(contains(list[2].text, R"(label: JSON.parse('"records"'))")) << list[2].text;
    EXPECT_TRUE(contains(list[2].text, R"(label: JSON.parse('"records-view"'))"));
    EXPECT_TRUE(contains(list[3].text, R"(JSON.parse('{"pattern":"brownfield"}'))"));
    EXPECT_TRUE(contains(list[3].text, R"(const contentProtocol = JSON.parse('"http"'))"));
    EXPECT_FALSE(contains(list[3].text, "Object.freeze(Object.prototype)"));
    EXPECT_EQ(list[4].text, "(function () {\none();\n})();");
    EXPECT_EQ(list[5].text, "(function () {\ntwo();\n})();");
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].frames, FrameScope::main_frame_only) << i;
    }
    EXPECT_EQ(list[5].frames, FrameScope::all_frames);
    for (const PageScript& script : list) {
        EXPECT_FALSE(contains(script.text, "__TEMPLATE_")) << script.text.substr(0, 60);
        EXPECT_FALSE(contains(script.text, "__RAW_")) << script.text.substr(0, 60);
    }
}

TEST(ScriptList, FreezeAndHttpsFollowTheSettings) {
    ModuleRegistry modules;
    const auto list = build_script_list(
        {"main", "main", PrototypeFreeze::on, ContentProtocol::https}, "", modules);
    // Without modules only the leading scripts remain. The empty transport still takes its place,
    // unlike an empty module script, so core setup stays at index 3.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(contains(list[3].text, "Object.freeze(Object.prototype);"));
    EXPECT_TRUE(contains(list[3].text, R"(const contentProtocol = JSON.parse('"https"'))"));
}

TEST(ScriptList, MessageChannelObjectForEachEngine) {
    EXPECT_EQ(ipc_object_script(MessageChannel::webview2),
              "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s => "
              "window.chrome.webview.postMessage(s) }) });");
    // WebKit's object posts to the reply-capable handler and runs the callback each reply names;
    // the browser tests run it.
    const std::string_view webkit = ipc_object_script(MessageChannel::webkit);
    EXPECT_TRUE(contains(webkit, "window.webkit.messageHandlers.ipc"));
    EXPECT_TRUE(contains(webkit, "Object.defineProperty(window, 'ipc'"));
    EXPECT_TRUE(contains(webkit, "runCallback(answer.callback, value)"));
}

// -- The application builder ------------------------------------------------------------------

TEST(AppBuilder, DrawsAFreshKeyAndRendersTheTransportWithIt) {
    auto first = app::create_app_builder(kWindowsProfile);
    auto second = app::create_app_builder(kLinuxProfile);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->invoke_key.size(), 20u);
    EXPECT_NE(first->invoke_key, second->invoke_key);
    // Rendering again with the builder's own key must give the stored text, which shows that key
    // and transport belong together. A key replaced in only one of them would break the match.
    EXPECT_EQ(first->request_transport, render_request_transport(first->invoke_key, "windows"));
    EXPECT_EQ(second->request_transport, render_request_transport(second->invoke_key, "linux"));
    EXPECT_FALSE(first->event_loop_on_any_thread);
    EXPECT_EQ(first->device_event_filter, app::DeviceEventFilter::unfocused);
    EXPECT_TRUE(first->additional_modules.empty());
    ASSERT_TRUE(first->setup);
    EXPECT_TRUE(first->setup());
}

TEST(AppBuilder, CommandHandlerDeclinesEverything) {
    auto builder = app::create_app_builder();
    ASSERT_TRUE(builder);
    bool answered = false;
    InvokeRequest request;
    request.command = "title";
    // The flag is set only if the responder is used. It has to stay false, with the responder
    // handed back, so that another handler can still answer.
    HandleResult result = builder->command_handler(
        std::move(request), Responder([&](InvokeAnswer) { answered = true; }), Invocation{});
    ASSERT_TRUE(std::holds_alternative<Declined>(result));
    EXPECT_FALSE(answered);
    EXPECT_TRUE(static_cast<bool>(std::get<Declined>(result).responder));
}

TEST(AppBuilder, RegistersTheBuiltInModulesInOrder) {
    auto builder = app::create_app_builder(kWindowsProfile);
    ASSERT_TRUE(builder);
    auto builtins = app::construct_builtins(nullptr);
    ASSERT_TRUE(builtins) << builtins.error().message();
    auto windows = std::make_shared<testing::FakeWindowRegistry>();
    auto page_bridge = app::build_page_bridge(std::move(*builder), *builtins, {windows, nullptr});
    ASSERT_TRUE(page_bridge) << page_bridge.error().message();
    // This order decides more than the names: path, event and window fill slots 4, 5 and 6 of the
    // script list below. The other six modules add no script, so nine modules give 4 + 3 = 7
    // entries.
    const std::vector<std::string> expected{"path",    "event", "window",
                                            "webview", "app",   "resources",
                                            "image",   "menu",  "__SOREL_CHANNEL__"};
    EXPECT_EQ((*page_bridge)->modules().names(), expected);
    ASSERT_TRUE((*page_bridge)->events());

    const auto list = (*page_bridge)->page_scripts("main", "main", ContentProtocol::http);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[1].text, (*page_bridge)->request_transport());
    EXPECT_TRUE(contains(list[4].text, "plugins, 'path'"));
    EXPECT_TRUE(contains(list[4].text, R"(sep: JSON.parse('"\\\\"'))")) << list[4].text;
    EXPECT_TRUE(contains(list[4].text, R"(delimiter: JSON.parse('";"'))"));
    EXPECT_TRUE(contains(list[5].text, "__SOREL_EVENT_PLUGIN_INTERNALS__"));
    EXPECT_TRUE(contains(list[6].text, "data-sorel-drag-region"));
    EXPECT_TRUE(contains(list[6].text, R"(const osName = JSON.parse('"windows"'))"));
}

TEST(AppBuilder, TheProfileReachesEveryScriptThatNamesTheSystem) {
    auto builder = app::create_app_builder(kLinuxProfile);
    ASSERT_TRUE(builder);
    auto builtins = app::construct_builtins(nullptr);
    ASSERT_TRUE(builtins) << builtins.error().message();
    auto windows = std::make_shared<testing::FakeWindowRegistry>();
    auto page_bridge = app::build_page_bridge(std::move(*builder), *builtins, {windows, nullptr});
    ASSERT_TRUE(page_bridge) << page_bridge.error().message();
    EXPECT_EQ((*page_bridge)->platform().message_channel, MessageChannel::webkit);
    const auto list = (*page_bridge)->page_scripts("main", "main", ContentProtocol::http);
    ASSERT_EQ(list.size(), 7u);
    constexpr std::string_view linux_name = R"(JSON.parse('"linux"'))";
    // Transport, core setup and the window script each carry the system name. Looking for the
    // absence of the Windows name as well catches a script that still uses a value from another
    // profile.
    for (const std::size_t index : {1u, 3u, 6u}) {
        EXPECT_TRUE(contains(list[index].text, linux_name)) << index;
        EXPECT_FALSE(contains(list[index].text, R"(JSON.parse('"windows"'))")) << index;
    }
}

}  // namespace
}  // namespace fendrel::bridge
