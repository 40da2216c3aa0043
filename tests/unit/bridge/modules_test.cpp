/*
 * Runs the path, event, window, webview and app modules in-process with GoogleTest, with fakes
 * standing in for the platform and the windows. Requests mostly go through the call helper, which
 * hands a command and a JSON body to a module and returns a box holding the answer. The tests then
 * compare that answer as JSON or as error text, or look for the mark that the module declined the
 * command. Event tests also read the scripts queued on the fake web views, because that is where
 * registration and delivery become visible. Those queues are emptied by each read, so the order of
 * reads and calls matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/modules/app_module.hpp"
#include "bridge/modules/event_module.hpp"
#include "bridge/modules/path_module.hpp"
#include "bridge/modules/window_module.hpp"
#include "unit/bridge/answers.hpp"
#include "unit/bridge/fake_windows.hpp"

namespace fendrel::bridge {
namespace {

using testing::capture;

// Calls a module as the dispatcher would, from window and web view "main".
std::shared_ptr<testing::AnswerBox> call(Module& module, std::string command,
                                         nlohmann::json body = nlohmann::json::object(),
                                         std::string webview = "main") {
    InvokeRequest request;
    request.command = std::move(command);
    request.body = std::move(body);
    // The responder is moved into the module while the box stays here, so the answer can still be
    // read after handle returns.
    auto [responder, box] = capture();
    // The window label stays "main" even when a test passes another web view, so only the web view
    // label tells callers apart.
    HandleResult result =
        module.handle(std::move(request), std::move(responder), Invocation{"main", webview, {}});
    if (std::holds_alternative<Declined>(result)) {
        // A declined request must come back unanswered and with a usable responder, so that
        // someone else can still answer it. EXPECT is used because the ASSERT macros return
        // without a value and do not compile in a function that returns one.
        EXPECT_FALSE(box->answered());
        EXPECT_TRUE(static_cast<bool>(std::get<Declined>(result).responder));
        // A declined box holds -1 and an answered one 1, so a command that was accepted but never
        // answered matches neither and fails the checks on calls.
        box->calls = -1;  // marks "declined"
    }
    return box;
}

// Comparing parsed values keeps the tests independent of key order and spacing. The parser throws
// on text that is not JSON, which fails the test.
nlohmann::json answer_json(const testing::AnswerBox& box) {
    return nlohmann::json::parse(box.json_text());
}

// -- path -------------------------------------------------------------------------------------

class FakePaths final : public PathPlatform {
  public:
    // Knows three folders and returns nullopt for the rest. The failure test relies on that gap to
    // reach the "unknown path" answer.
    std::optional<std::string> known_folder(KnownFolder folder) const override {
        switch (folder) {
            case KnownFolder::roaming_app_data:
                return "C:\\Users\\me\\AppData\\Roaming";
            case KnownFolder::local_app_data:
                return "C:\\Users\\me\\AppData\\Local";
            case KnownFolder::home:
                return "C:\\Users\\me";
            default:
                return std::nullopt;
        }
    }
    std::optional<std::string> current_directory() const override { return "C:\\work"; }
};

TEST(PathModule, Commands) {
    PathModule module("com.fendrel.desktop", std::make_shared<FakePaths>(), windows_path_rules());
    struct Case {
        std::string command;
        nlohmann::json body;
        nlohmann::json expected;
    };
    // In the join row, ".." cancels "b", which leaves C:\a\c. The resolve row has no absolute
    // part, so the fake current directory C:\work goes in front. The appData and appLog rows get
    // the application identifier appended to the folder, and appLog also gets "logs", while home
    // gets no identifier. Forward slashes in the input come out as backslashes.
    const Case cases[] = {
        {"join", {{"paths", {"C:\\a", "b", "..", "c"}}}, "C:\\a\\c"},
        {"resolve", {{"paths", {"x", "y"}}}, "C:\\work\\x\\y"},
        {"normalize", {{"path", "a/./b"}}, "a\\b"},
        {"dirname", {{"path", "C:\\a\\b"}}, "C:\\a"},
        {"extname", {{"path", "b.txt"}}, ".txt"},
        {"basename", {{"path", "C:\\a\\b.txt"}}, "b.txt"},
        {"basename", {{"path", "C:\\a\\b.txt"}, {"ext", ".txt"}}, "b"},
        {"is_absolute", {{"path", "C:\\a"}}, true},
        {"is_absolute", {{"path", "a"}}, false},
        {"resolve_directory",
         {{"directory", "appData"}},
         "C:\\Users\\me\\AppData\\Roaming\\com.fendrel.desktop"},
        {"resolve_directory",
         {{"directory", "appLog"}},
         "C:\\Users\\me\\AppData\\Local\\com.fendrel.desktop\\logs"},
        {"resolve_directory",
         {{"directory", "home"}, {"path", "docs/x"}},
         "C:\\Users\\me\\docs\\x"},
    };
    for (const Case& c : cases) {
        auto box = call(module, c.command, c.body);
        // Stops at a declined or unanswered command, since there would be no answer to parse on
        // the next line. A wrong value only records a failure and lets the remaining rows run.
        ASSERT_EQ(box->calls, 1) << c.command;
        EXPECT_EQ(answer_json(*box), c.expected) << c.command << " " << c.body.dump();
    }
}

TEST(PathModule, Failures) {
    PathModule module("com.fendrel.desktop", std::make_shared<FakePaths>(), windows_path_rules());
    // The directory names "desktop" and "font" are recognised, but the platform has no folder for
    // them. A name the module does not recognise, such as "nowhere", gets a different message that
    // quotes it.
    EXPECT_EQ(call(module, "resolve_directory", {{"directory", "desktop"}})->error_text(),
              "unknown path");
    EXPECT_EQ(call(module, "resolve_directory", {{"directory", "font"}})->error_text(),
              "unknown path");
    EXPECT_EQ(call(module, "resolve_directory", {{"directory", "nowhere"}})->error_text(),
              "unknown directory `nowhere`");
    EXPECT_EQ(call(module, "dirname", {{"path", 5}})->error_text(),
              "invalid args for command `dirname`: `path` must be a string");
    // An empty object and an array fail at different points: the first lacks the key, the second
    // is refused for its shape before any key is looked up.
    EXPECT_EQ(call(module, "join", nlohmann::json::object())->error_text(),
              "invalid args for command `join`: missing `paths`");
    EXPECT_EQ(call(module, "join", nlohmann::json::array())->error_text(),
              "invalid args for command `join`: the arguments must be a JSON object");
    // The separator is not offered as a command; pages get it from the page script, which the
    // POSIX test inspects.
    EXPECT_EQ(call(module, "sep")->calls, -1);

    // A null platform is accepted. Only requests that need a known folder or the current directory
    // fail, each with an error answer.
    PathModule without_platform("com.fendrel.desktop", nullptr, windows_path_rules());
    EXPECT_EQ(call(without_platform, "resolve_directory", {{"directory", "appData"}})->error_text(),
              "unknown path");
    EXPECT_EQ(call(without_platform, "resolve", {{"paths", {"x"}}})->error_text(),
              "the current directory is not known");
    // D:\x is already absolute, so the current directory is never needed and the result is D:\x\y
    // even without a platform.
    EXPECT_EQ(answer_json(*call(without_platform, "resolve", {{"paths", {"D:\\x", "y"}}})),
              "D:\\x\\y");
}

// On other systems the module speaks POSIX paths, to pages and in its answers.
TEST(PathModule, PosixRules) {
    struct HomeOnly final : PathPlatform {
        std::optional<std::string> known_folder(KnownFolder folder) const override {
            if (folder == KnownFolder::local_app_data) {
                return "/home/me/.local/share";
            }
            return std::nullopt;
        }
        std::optional<std::string> current_directory() const override { return "/work"; }
    };
    PathModule module("com.fendrel.desktop", std::make_shared<HomeOnly>(), posix_path_rules());
    const auto script = module.page_script();
    // The script is optional, so its presence is asserted before it is dereferenced below.
    ASSERT_TRUE(script);
    EXPECT_NE(script->text.find(R"(sep: JSON.parse('"/"'), delimiter: JSON.parse('":"'))"),
              std::string::npos)
        << script->text;
    struct Case {
        std::string command;
        nlohmann::json body;
        nlohmann::json expected;
    };
    // A backslash is an ordinary character under POSIX rules, so "b\c" is a single segment and
    // ".." removes all of it, giving /a/d. For the same reason C:\a is not absolute here. In the
    // resolve row, /work/x/../y collapses to /work/y.
    const Case cases[] = {
        {"join", {{"paths", {"/a", "b\\c", "..", "d"}}}, "/a/d"},
        {"resolve", {{"paths", {"x", "../y"}}}, "/work/y"},
        {"is_absolute", {{"path", "C:\\a"}}, false},
        {"resolve_directory",
         {{"directory", "appLog"}},
         "/home/me/.local/share/com.fendrel.desktop/logs"},
    };
    for (const Case& c : cases) {
        auto box = call(module, c.command, c.body);
        ASSERT_EQ(box->calls, 1) << c.command;
        EXPECT_EQ(answer_json(*box), c.expected) << c.command << " " << c.body.dump();
    }
}

// -- event ------------------------------------------------------------------------------------

struct EventFixture {
    // Each web view shares its label with its window, so a label such as "main" can match a target
    // of either kind.
    EventFixture() {
        windows->add_window("main");
        windows->add_window("second");
        main = windows->add_webview("main", "main");
        second = windows->add_webview("second", "second");
    }

    // Registers through the real command path and returns the id the module assigned. The web view
    // passed here becomes the owner of the listener, whatever target it listens for.
    std::uint32_t listen(const std::string& webview, const std::string& event,
                         nlohmann::json target, std::uint32_t handler) {
        nlohmann::json body{{"event", event}, {"handler", handler}};
        // A null target leaves the key out of the body altogether, which tests the default; the
        // first event test shows that it becomes the "any" target.
        if (!target.is_null()) {
            body["target"] = std::move(target);
        }
        auto box = call(module, "listen", body, webview);
        EXPECT_EQ(box->calls, 1);
        return answer_json(*box).get<std::uint32_t>();
    }

    // Must stay declared before module: members are initialised in declaration order, and module
    // is built from this pointer.
    std::shared_ptr<testing::FakeWindowRegistry> windows =
        std::make_shared<testing::FakeWindowRegistry>();
    std::shared_ptr<testing::FakeWebview> main;
    std::shared_ptr<testing::FakeWebview> second;
    EventModule module{windows};
};

TEST(EventModule, ListenRegistersInThePageAndEmitDelivers) {
    EventFixture fixture;
    const std::uint32_t id = fixture.listen("main", "record-saved", nullptr, 77);
    // Reading the scripts also empties the queue, so the next read shows only what was sent
    // afterwards.
    auto scripts = fixture.main->take_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("'__internal_unstable_listeners_object_id__'"), std::string::npos);
    EXPECT_NE(scripts[0].find("Object.create(null)"), std::string::npos);
    // The page keeps its own record under the listener id, holding the target and the handler
    // number 77. It has to be configurable, because unlisten later removes it with a JavaScript
    // delete, which fails on a property that is not.
    EXPECT_NE(scripts[0].find(", " + std::to_string(id) +
                              ", { value: { target: {\"kind\":\"any\"}, handlerId: 77 }, "
                              "configurable: true }"),
              std::string::npos)
        << scripts[0];

    // The event is emitted from "second" but heard in "main", so delivery follows the listeners
    // and not the sender. "second" has no listener and must receive no script at all.
    auto box = call(fixture.module, "emit", {{"event", "record-saved"}, {"payload", {{"n", 1}}}},
                    "second");
    EXPECT_EQ(box->json_text(), "null");
    scripts = fixture.main->take_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("dispatch({ event: \"record-saved\", payload: {\"n\":1} }, [" +
                              std::to_string(id) + "])"),
              std::string::npos)
        << scripts[0];
    EXPECT_TRUE(fixture.second->take_scripts().empty());
}

TEST(EventModule, EmitToReachesMatchingTargetsOnly) {
    EventFixture fixture;
    // Four listeners for one event, two in each page, differ only in target. Emitting to window
    // "main" should reach the first, the second and the fourth.
    const auto on_main = fixture.listen("main", "ping", {{"kind", "window"}, {"label", "main"}}, 1);
    const auto anywhere = fixture.listen("main", "ping", {{"kind", "any"}}, 2);
    const auto on_second =
        fixture.listen("second", "ping", {{"kind", "window"}, {"label", "second"}}, 3);
    const auto by_label =
        fixture.listen("second", "ping", {{"kind", "any_label"}, {"label", "main"}}, 4);
    // Discards the registration scripts, so that the counts below cover deliveries only.
    fixture.main->take_scripts();
    fixture.second->take_scripts();

    call(fixture.module, "emit_to",
         {{"target", {{"kind", "window"}, {"label", "main"}}}, {"event", "ping"}});
    const auto main_scripts = fixture.main->take_scripts();
    const auto second_scripts = fixture.second->take_scripts();
    ASSERT_EQ(main_scripts.size(), 1u);
    // Both matching listeners of a page travel in one script, with their ids listed in
    // registration order.
    EXPECT_NE(
        main_scripts[0].find("[" + std::to_string(on_main) + "," + std::to_string(anywhere) + "]"),
        std::string::npos)
        << main_scripts[0];
    ASSERT_EQ(second_scripts.size(), 1u);
    // This listener lives in the page "second" but asks for the label "main". The target decides
    // whether it hears the event, not the page it was registered from.
    EXPECT_NE(second_scripts[0].find("[" + std::to_string(by_label) + "]"), std::string::npos)
        << second_scripts[0];
    EXPECT_EQ(second_scripts[0].find(std::to_string(on_second) + "]"), std::string::npos);

    // Window events from the shell take the same road.
    fixture.module.emit_window_event("second", "ping", {{"width", 10}});
    EXPECT_EQ(fixture.main->take_scripts().size(), 1u);  // the listener for any target
    // Here on_second matches and by_label does not, as it waits for "main". The count is of
    // scripts, not of listeners reached.
    EXPECT_EQ(fixture.second->take_scripts().size(), 1u);
    EXPECT_TRUE(fixture.module.has_window_listeners("second", "ping"));
    EXPECT_TRUE(fixture.module.has_window_listeners("main", "ping"));
    // The listener for any target is still registered for "ping", yet it is not enough to make
    // "third" count as listened to.
    EXPECT_FALSE(fixture.module.has_window_listeners("third", "ping"));
    EXPECT_FALSE(fixture.module.has_window_listeners("main", "pong"));
}

TEST(EventModule, UnlistenRemovesOwnListenersOnly) {
    EventFixture fixture;
    const auto id = fixture.listen("main", "ping", nullptr, 1);
    fixture.main->take_scripts();

    // Another page cannot remove it.
    call(fixture.module, "unlisten", {{"event", "ping"}, {"eventId", id}}, "second");
    // The foreign request leaves the registration in place and sends no script to the page that
    // asked.
    EXPECT_EQ(fixture.module.listeners().size(), 1u);
    EXPECT_TRUE(fixture.second->take_scripts().empty());

    // The owner's request has two effects: the module forgets the listener, and the page is told
    // to delete its own record.
    call(fixture.module, "unlisten", {{"event", "ping"}, {"eventId", id}}, "main");
    EXPECT_TRUE(fixture.module.listeners().empty());
    const auto scripts = fixture.main->take_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("delete listeners[" + std::to_string(id) + "]"), std::string::npos);

    // Calls the module directly instead of through a command. With no listener left, no script is
    // queued.
    fixture.module.emit("ping", nullptr);
    EXPECT_TRUE(fixture.main->take_scripts().empty());
}

TEST(EventModule, ForgettingAWebviewDropsItsListeners) {
    EventFixture fixture;
    fixture.listen("main", "ping", nullptr, 1);
    fixture.listen("second", "ping", nullptr, 2);
    // Both listeners have the default target, so what decides here is the web view that registered
    // them.
    fixture.module.forget_webview("main");
    ASSERT_EQ(fixture.module.listeners().size(), 1u);
    EXPECT_EQ(fixture.module.listeners()[0].webview_label, "second");
}

TEST(EventModule, RefusesBadArguments) {
    EventFixture fixture;
    // Event names are written into the scripts sent to pages, so both listen and emit refuse an
    // empty name, spaces, quotes, markup and letters outside ASCII.
    for (const char* name : {"", "a b", "x'y", "</script>", "\xC3\xA9"}) {
        auto box = call(fixture.module, "listen", {{"event", name}, {"handler", 1}});
        EXPECT_NE(box->error_text().find("Event name must include only"), std::string::npos)
            << name;
        box = call(fixture.module, "emit", {{"event", name}});
        EXPECT_NE(box->error_text().find("Event name must include only"), std::string::npos)
            << name;
    }
    // Handler numbers are unsigned, so -1 is refused and the message names the argument.
    EXPECT_NE(call(fixture.module, "listen", {{"event", "a"}, {"handler", -1}})
                  ->error_text()
                  .find("handler"),
              std::string::npos);
    EXPECT_NE(call(fixture.module, "emit_to", {{"event", "a"}, {"target", {{"kind", "moon"}}}})
                  ->error_text()
                  .find("moon"),
              std::string::npos);
    // A window target is meaningless without a label, so the kind alone is refused.
    EXPECT_NE(call(fixture.module, "emit_to", {{"event", "a"}, {"target", {{"kind", "window"}}}})
                  ->error_text()
                  .find("label"),
              std::string::npos);
    // Refused calls must leave nothing behind, neither a registration in the module nor a script
    // in the page.
    EXPECT_TRUE(fixture.module.listeners().empty());
    EXPECT_TRUE(fixture.main->take_scripts().empty());
    EXPECT_EQ(call(fixture.module, "listen_all")->calls, -1);
}

TEST(EventTargets, Acceptance) {
    const EventTarget any = AnyTarget{};
    const EventTarget app = AppTarget{};
    const EventTarget window_main = WindowTarget{"main"};
    const EventTarget webview_main = WebviewTarget{"main"};
    const EventTarget both_main = WebviewWindowTarget{"main"};
    const EventTarget label_main = AnyLabelTarget{"main"};
    const EventTarget window_other = WindowTarget{"other"};
    struct Case {
        // The references bind to the named targets above, which outlive the table.
        const EventTarget& listening;
        const EventTarget& emitted;
        bool heard;
    };
    // "Any" matches from either side, while an app target and a window target do not hear each
    // other. Window and webview targets stay distinct even with equal labels, but the combined
    // webview-window target matches a webview target in both directions. An any-label target
    // ignores the kind and compares labels only, so "main" hears webview "main" but not window
    // "other".
    const Case cases[] = {
        {any, window_main, true},
        {window_main, any, true},
        {app, app, true},
        {app, window_main, false},
        {window_main, app, false},
        {window_main, window_main, true},
        {window_main, window_other, false},
        {window_main, webview_main, false},
        {both_main, webview_main, true},
        {webview_main, both_main, true},
        {label_main, webview_main, true},
        {window_main, label_main, true},
        {label_main, window_other, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(target_accepts(c.listening, c.emitted), c.heard)
            << event_target_json(c.listening).dump() << " hears "
            << event_target_json(c.emitted).dump();
    }
}

// -- window, webview, app ---------------------------------------------------------------------

TEST(WindowModule, Getters) {
    auto windows = std::make_shared<testing::FakeWindowRegistry>();
    auto main = windows->add_window("main");
    windows->add_window("second")->set_title("Second");
    windows->add_webview("main", "main");
    WindowModule module(windows);

    // No label is sent, so each getter that concerns one window answers for the calling window,
    // "main". In these initialisers, braces around two plain strings make a JSON array, while
    // braces around key and value pairs make an object.
    const std::map<std::string, nlohmann::json> expected{
        {"title", "Fendrel"},
        {"scale_factor", 1.5},
        {"inner_size", {{"width", 1920}, {"height", 1160}}},
        {"outer_position", {{"x", 8}, {"y", 8}}},
        {"is_maximized", true},
        {"is_always_on_top", false},
        {"theme", "dark"},
        {"cursor_position", {{"x", 100}, {"y", 200}}},
        {"get_all_windows", {"main", "second"}},
    };
    for (const auto& [command, value] : expected) {
        EXPECT_EQ(answer_json(*call(module, command)), value) << command;
    }
    // An explicit label overrides the calling window, and a label without a window is an error
    // rather than a fallback to the caller.
    EXPECT_EQ(answer_json(*call(module, "title", {{"label", "second"}})), "Second");
    EXPECT_EQ(call(module, "title", {{"label", "gone"}})->error_text(), "window not found");

    const nlohmann::json monitor = answer_json(*call(module, "current_monitor"));
    EXPECT_EQ(monitor["name"], "\\\\.\\DISPLAY1");
    EXPECT_EQ(monitor["size"], nlohmann::json({{"width", 2880}, {"height", 1800}}));
    EXPECT_EQ(monitor["workArea"]["size"], nlohmann::json({{"width", 2880}, {"height", 1740}}));
    EXPECT_EQ(monitor["scaleFactor"], 1.5);
    EXPECT_EQ(answer_json(*call(module, "available_monitors")).size(), 1u);
    // The only monitor is 2880 wide, so x = 5000 lies outside it. That is a normal null answer,
    // not an error.
    EXPECT_TRUE(
        answer_json(*call(module, "monitor_from_point", {{"x", 5000}, {"y", 0}})).is_null());
    // Fractional coordinates such as 10.5 are accepted.
    EXPECT_FALSE(
        answer_json(*call(module, "monitor_from_point", {{"x", 10}, {"y", 10.5}})).is_null());
    EXPECT_NE(call(module, "monitor_from_point", {{"x", 10}})->error_text().find("`y`"),
              std::string::npos);

    // The fake window starts maximized, so one toggle must restore it. The state is read from the
    // window itself because the command answers only null.
    EXPECT_TRUE(main->is_maximized());
    EXPECT_EQ(call(module, "internal_toggle_maximize")->json_text(), "null");
    EXPECT_FALSE(main->is_maximized());

    // Granted but not provided by this shell.
    for (const char* command : {"activity_name", "scene_identifier", "start_dragging", "close"}) {
        EXPECT_EQ(call(module, command)->calls, -1) << command;
    }
}

TEST(WebviewModule, Getters) {
    auto windows = std::make_shared<testing::FakeWindowRegistry>();
    windows->add_window("main");
    windows->add_webview("main", "main");
    WebviewModule module(windows);
    // Each entry carries the label of the web view and that of its window, as the two may differ
    // in general.
    EXPECT_EQ(answer_json(*call(module, "get_all_webviews")),
              nlohmann::json::parse(R"([{"label":"main","windowLabel":"main"}])"));
    EXPECT_EQ(answer_json(*call(module, "webview_position")), nlohmann::json({{"x", 0}, {"y", 0}}));
    EXPECT_EQ(answer_json(*call(module, "webview_size")),
              nlohmann::json({{"width", 1920}, {"height", 1160}}));
    // The lookup is by web view label, and its error text differs from the one for windows.
    EXPECT_EQ(call(module, "webview_size", {{"label", "x"}})->error_text(), "webview not found");
    EXPECT_EQ(call(module, "internal_toggle_devtools")->calls, -1);
}

TEST(AppModule, Identity) {
    AppModule module({"Fendrel", "1.1.0", "com.fendrel.desktop", "1.1.0"});
    // The bundle type is answered with JSON null, which is different from declining: the command
    // exists but has no value to give.
    const std::map<std::string, nlohmann::json> expected{
        {"version", "1.1.0"},       {"name", "Fendrel"},
        {"sorel_version", "1.1.0"}, {"identifier", "com.fendrel.desktop"},
        {"bundle_type", nullptr},   {"supports_multiple_windows", true},
    };
    for (const auto& [command, value] : expected) {
        EXPECT_EQ(answer_json(*call(module, command)), value) << command;
    }
    EXPECT_EQ(call(module, "exit")->calls, -1);

    // Carries only a name here and declines the command it is given.
    CommandlessModule menu("menu");
    EXPECT_EQ(menu.name(), "menu");
    EXPECT_EQ(call(menu, "new")->calls, -1);
}

}  // namespace
}  // namespace fendrel::bridge
