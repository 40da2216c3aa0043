// The portable application over a platform shell: its windows on the ready event, close requests,
// the end of the run, start-up failures and the window events pages hear.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/application.hpp"
#include "bridge/modules/event_module.hpp"
#include "unit/app/fake_platform_shell.hpp"

namespace fendrel::app {
namespace {

using testing::FakePlatformShell;

const BuiltIns& real_builtins() {
    // Constructed once per process and shared by the tests, which copy it before changing
    // anything. A failure is recorded in the test that asks first, and the empty value then
    // returned avoids reading a result that is not there.
    static const BuiltIns builtins = [] {
        auto constructed = construct_builtins(IconLoader{});
        EXPECT_TRUE(constructed) << constructed.error().diagnostic();
        return constructed ? std::move(*constructed) : BuiltIns{};
    }();
    return builtins;
}

// A window entry of the settings: the product's main window under another label.
struct Entry {
    std::string label;
    // On unless an entry says otherwise, so {"later", false} is an entry that gets no window at
    // start-up.
    bool create = true;
};

using Arrange = std::function<void(FakePlatformShell&, AppBuilder&)>;

// The application as start-up builds it, from the real built-in settings with `entries` as its
// windows, over a fake shell, which `shell` then points to.
struct FakeShellApp {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // build is recorded here and leaves app null. Tests therefore assert run.app before they touch
    // the shell or the application.
    FakeShellApp(const std::vector<Entry>& entries, const Arrange& arrange = {},
                 ApplicationHooks hooks = {}) {
        BuiltIns changed = real_builtins();
        // A copy, not a reference: the list it comes from is cleared on the next line. at(0)
        // throws if the settings have no window to use as the pattern.
        const window::WindowConfig main = changed.settings.application.windows.at(0);
        changed.settings.application.windows.clear();
        for (const Entry& entry : entries) {
            window::WindowConfig config = main;
            config.label = entry.label;
            config.create = entry.create;
            changed.settings.application.windows.push_back(std::move(config));
        }
        builtins = std::make_shared<const BuiltIns>(std::move(changed));

        auto made = std::make_unique<FakePlatformShell>();
        // Taken before build() receives the ownership. The pointer does not keep the shell alive,
        // so it is for use while the application exists.
        shell = made.get();
        auto builder = create_app_builder();
        EXPECT_TRUE(builder) << builder.error().diagnostic();
        // Runs before the build, while both objects are still in reach: failures are planted on
        // the shell and a set-up function on the builder, and they take effect later, during
        // run().
        if (arrange) {
            arrange(*shell, *builder);
        }
        auto built =
            Application::build(std::move(*builder), builtins, std::move(made), std::move(hooks));
        EXPECT_TRUE(built) << built.error().diagnostic();
        if (built) {
            app = std::move(*built);
        }
    }

    // The native windows asked for, which is not the same as those that exist: a window whose
    // making fails is listed here but is missing from the shell's labels().
    std::vector<std::string> made() const {
        std::vector<std::string> labels;
        for (const auto& config : shell->made()) {
            labels.push_back(config.label);
        }
        return labels;
    }

    // Declared before app, so it is destroyed after it. Tests also compare this pointer with the
    // one the web view layer was given.
    std::shared_ptr<const BuiltIns> builtins;
    FakePlatformShell* shell = nullptr;
    std::unique_ptr<Application> app;
};

// A page registers a listener for `event` on the window labelled `window`, as the event module's
// "listen" command does; the set-up script it is sent is taken away.
void listen(Application& app, const FakePlatformShell& shell, const std::string& page,
            const std::string& target, const std::string& event) {
    bridge::InvokeRequest request;
    request.command = "listen";
    request.body = nlohmann::json{
        {"event", event}, {"target", {{"kind", "window"}, {"label", target}}}, {"handler", 7U}};
    // Stays false both when no answer comes and when the answer is an error. The responder writes
    // to this local by reference, so the answer has to arrive before handle() returns.
    bool answered = false;
    app.page_bridge()->events()->handle(
        std::move(request), bridge::Responder([&](bridge::InvokeAnswer answer) {
            answered = !std::holds_alternative<bridge::ErrorAnswer>(answer);
        }),
        bridge::Invocation{page, page, {}});
    EXPECT_TRUE(answered) << page << " cannot listen for " << event << " on " << target;
    // Without this, the set-up script would still be waiting when heard() next collects what the
    // page was sent. at() throws if the page has no web view.
    shell.webviews().at(page)->take_scripts();
}

// What the pages were told since last asked, as "page: event" for each event a script names.
std::vector<std::string> heard(const FakePlatformShell& shell) {
    // Taking the scripts empties each web view, so an event is reported by one call and not again
    // by the next.
    std::vector<std::string> told;
    for (const auto& [page, webview] : shell.webviews()) {
        for (const std::string& script : webview->take_scripts()) {
            for (auto at = script.find("\"sorel://"); at != std::string::npos;
                 at = script.find("\"sorel://", at + 1)) {
                const auto end = script.find('"', at + 1);
                told.push_back(page + ": " + script.substr(at + 1, end - at - 1));
            }
        }
    }
    return told;
}

// One event of the loop, as the user or a page causes it.
using Step = std::function<void(Application&, FakePlatformShell&)>;

// The user's way of closing: a close request comes first, and a page listening for it can keep the
// window. The label is captured by value because the step runs long after this call has returned.
Step close(std::string label) {
    return [label](Application&, FakePlatformShell& shell) { shell.user_closes(label); };
}
// Takes the window away without asking, as a page does once it has handled the close request
// itself.
Step destroy(std::string label) {
    return [label](Application&, FakePlatformShell& shell) { shell.destroy(label); };
}
Step listen(std::string page, std::string target, std::string event) {
    return [=](Application& app, FakePlatformShell& shell) {
        // Five arguments select the helper above, not this function, which takes three.
        listen(app, shell, page, target, event);
    };
}

using Windows = std::vector<std::string>;
// The exit code of the run, or the message of the error that ends it.
using Outcome = std::variant<int, std::string>;

// Each case queues its steps, runs the application to its end and compares the outcome with what
// was recorded on the way. Closing "second" and then "main", for example, leaves {"main"} and then
// no windows, and the run returns 0. In after_each_step, {{}} means one step that left no window.
// Cases that fail during set-up have no steps, and their windows are checked through made and
// left.
TEST(ApplicationRun, EndsAsItsWindowsAndItsStartUpDecide) {
    const struct Case {
        std::string_view name;
        std::vector<Entry> entries;
        Arrange arrange = {};
        std::vector<Step> steps = {};
        // Without a default, unlike the fields around it, as each case has to say how its run
        // ends: an int for an exit code, a string for an error message.
        Outcome outcome;
        // The native windows the application asked for, in order.
        Windows made = {};
        // The windows in the table after each step, and at the end.
        std::vector<Windows> after_each_step = {};
        // The default, no windows, fits the runs that end by closing them; a failed set-up lists
        // those that were made before it stopped.
        Windows left = {};
        // What pages heard of their windows' events.
        std::vector<std::string> heard = {};
    } cases[] = {
        {.name = "the only window, closed, ends the run with 0",
         .entries = {{"main"}},
         .steps = {close("main")},
         .outcome = 0,
         .made = {"main"},
         .after_each_step = {{}}},
        {.name = "one of two windows closed leaves the run going; the last ends it",
         .entries = {{"main"}, {"second"}},
         .steps = {close("second"), close("main")},
         .outcome = 0,
         .made = {"main", "second"},
         .after_each_step = {{"main"}, {}}},
        {.name = "a window destroyed without a close request ends the run like a close",
         .entries = {{"main"}},
         .steps = {destroy("main")},
         .outcome = 0,
         .made = {"main"},
         .after_each_step = {{}}},
        {.name = "entries without the create flag make no window; the others go in list order",
         .entries = {{"second"}, {"later", false}, {"main"}},
         .steps = {close("main"), close("second")},
         .outcome = 0,
         .made = {"second", "main"},
         .after_each_step = {{"second"}, {}}},
        {.name = "a page listening for its window's close request keeps it and closes it itself",
         .entries = {{"main"}},
         .steps = {listen("main", "main", "sorel://close-requested"), close("main"),
                   destroy("main")},
         .outcome = 0,
         .made = {"main"},
         .after_each_step = {{"main"}, {"main"}, {}},
         .heard = {"main: sorel://close-requested"}},
        {.name = "a page listening for another window's close request leaves this one alone",
         .entries = {{"main"}, {"second"}},
         .steps = {listen("second", "second", "sorel://close-requested"), close("main"),
                   close("second"), destroy("second")},
         .outcome = 0,
         .made = {"main", "second"},
         .after_each_step = {{"main", "second"}, {"second"}, {"second"}, {}},
         .heard = {"second: sorel://close-requested"}},
        {.name = "a page listening for another event of its window does not keep it",
         .entries = {{"main"}},
         .steps = {listen("main", "main", "sorel://resize"), close("main")},
         .outcome = 0,
         .made = {"main"},
         .after_each_step = {{"main"}, {}}},
        {.name = "a page hears its window's destruction before the window is forgotten",
         .entries = {{"main"}},
         .steps = {listen("main", "main", "sorel://destroyed"), close("main")},
         .outcome = 0,
         .made = {"main"},
         .after_each_step = {{"main"}, {}},
         .heard = {"main: sorel://destroyed"}},
        {.name =
             "a second entry with a taken label fails the set-up before its native window is made",
         .entries = {{"main"}, {"main"}},
         .outcome = "Failed to setup app: a window labelled \"main\" already exists",
         .made = {"main"},
         .left = {"main"}},
        {.name = "a native window that cannot be made fails the set-up",
         .entries = {{"main"}},
         .arrange = [](FakePlatformShell& shell,
                       AppBuilder&) { shell.window_failures["main"] = "no native window"; },
         .outcome = "Failed to setup app: no native window",
         .made = {"main"}},
        {.name = "a web view that cannot be made fails the set-up; its window stays",
         .entries = {{"main"}},
         .arrange = [](FakePlatformShell& shell,
                       AppBuilder&) { shell.webview_failures["main"] = "no web view"; },
         .outcome = "Failed to setup app: no web view",
         .made = {"main"},
         .left = {"main"}},
        {.name = "a window failing ends the set-up at once: those made stay, the rest are not made",
         .entries = {{"main"}, {"second"}, {"third"}},
         .arrange = [](FakePlatformShell& shell,
                       AppBuilder&) { shell.webview_failures["second"] = "no web view"; },
         .outcome = "Failed to setup app: no web view",
         .made = {"main", "second"},
         .left = {"main", "second"}},
        {.name = "the last window closed while its web view is made is the end asked for",
         .entries = {{"main"}, {"second"}},
         .arrange =
             [](FakePlatformShell& shell, AppBuilder&) {
                 // Closes the window from inside the making of its own web view, the moment at
                 // which the window table changes under the code that is still setting the window
                 // up.
                 shell.while_making_webview = [&shell](const std::string& label) {
                     shell.user_closes(label);
                 };
                 // The same web view also fails, so the run has both an end that was asked for and
                 // an error. The expected outcome of 0 shows that the end wins, and "second" is
                 // not made after it.
                 shell.webview_failures["main"] = "the window went while its web view was made";
             },
         .outcome = 0,
         .made = {"main"}},
        {.name = "what must hold before the first window failing fails the set-up",
         .entries = {{"main"}},
         .arrange = [](FakePlatformShell& shell,
                       AppBuilder&) { shell.prepare_failure = "the data folder is in use"; },
         .outcome = "Failed to setup app: the data folder is in use"},
        {.name = "the builder's set-up runs once the windows exist",
         .entries = {{"main"}, {"second"}},
         .arrange =
             [](FakePlatformShell& shell, AppBuilder& builder) {
                 builder.setup = [&shell]() -> base::Result<void> {
                     // If the function ran too early, its error would become the outcome, "Failed
                     // to setup app: set up before the windows", in place of the expected 0.
                     if (shell.labels() != Windows{"main", "second"}) {
                         return std::unexpected(base::Error("set up before the windows"));
                     }
                     return {};
                 };
             },
         .steps = {close("main"), close("second")},
         .outcome = 0,
         .made = {"main", "second"},
         .after_each_step = {{"second"}, {}}},
        {.name = "the builder's set-up failing fails the set-up",
         .entries = {{"main"}},
         .arrange =
             [](FakePlatformShell&, AppBuilder& builder) {
                 // The windows exist by the time this runs, which is why "main" is both made and
                 // left although the set-up is refused.
                 builder.setup = [] {
                     return base::Result<void>(std::unexpected(base::Error("refused")));
                 };
             },
         .outcome = "Failed to setup app: refused",
         .made = {"main"},
         .left = {"main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application and shell for each case, so planted failures and open windows do not
        // carry over to the next.
        FakeShellApp run(c.entries, c.arrange);
        // Ends the whole test, not just this case, since everything below uses the application.
        ASSERT_TRUE(run.app);
        std::vector<Windows> after_each_step;
        std::vector<std::string> pages_heard;
        for (const Step& step : c.steps) {
            // Queued before run() so that the steps happen inside the loop, one event each. The
            // lambda holds references to the step in the table and to the lists above, all of
            // which outlive the run.
            run.shell->post([&] {
                step(*run.app, *run.shell);
                // Recorded within the same event as the step, so the list shows what that step
                // left behind before the next one starts.
                after_each_step.push_back(run.shell->labels());
                // Collected after each step and appended, which keeps the events in the order of
                // the steps that caused them.
                const auto told = heard(*run.shell);
                pages_heard.insert(pages_heard.end(), told.begin(), told.end());
            });
        }

        const base::Result<int> ended = run.app->run();

        // Both endings are turned into the same variant, so an exit code where an error was
        // expected fails as a plain mismatch, without reading an error that is not there.
        EXPECT_EQ(ended ? Outcome(*ended) : Outcome(ended.error().message()), c.outcome);
        EXPECT_EQ(run.made(), c.made);
        EXPECT_EQ(after_each_step, c.after_each_step);
        // The run ended with the last step, not before it.
        EXPECT_EQ(run.shell->pending_events(), 0U);
        EXPECT_EQ(run.shell->labels(), c.left);
        EXPECT_EQ(pages_heard, c.heard);
    }
}

// Each failure's report says it is a failure to set up, and keeps the code, if any, and the place
// of the failure itself, for the fatal report.
TEST(ApplicationRun, AStartUpFailureKeepsTheCodeAndPlaceOfWhatFailed) {
    // The four cases fail at successive points of the start-up with the same text, so the message
    // is the same for all and the code and source file tell them apart.
    const struct Case {
        std::string_view name;
        Arrange fail;
        std::optional<std::int64_t> code;
        std::string_view raised_in;
    } cases[] = {
        {"before the first window",
         [](FakePlatformShell& shell, AppBuilder&) { shell.prepare_failure = "refused"; },
         FakePlatformShell::kFailureCode, "fake_platform_shell.hpp"},
        {"the native window",
         [](FakePlatformShell& shell, AppBuilder&) { shell.window_failures["main"] = "refused"; },
         FakePlatformShell::kFailureCode, "fake_platform_shell.hpp"},
        {"its web view",
         [](FakePlatformShell& shell, AppBuilder&) { shell.webview_failures["main"] = "refused"; },
         FakePlatformShell::kFailureCode, "fake_platform_shell.hpp"},
        {"the builder's set-up, without a code",
         [](FakePlatformShell&, AppBuilder& builder) {
             // The error is created in this file and given no code, so the report must name this
             // file and hold no code, rather than one added while the error was passed on.
             builder.setup = [] {
                 return base::Result<void>(std::unexpected(base::Error("refused")));
             };
         },
         std::nullopt, "application_run_test.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShellApp run({{"main"}}, c.fail);
        ASSERT_TRUE(run.app);
        const auto ended = run.app->run();
        EXPECT_FALSE(ended);
        // A run that succeeded has no error to look at; the failure is already recorded, and the
        // remaining cases still run.
        if (ended) {
            continue;
        }
        EXPECT_EQ(ended.error().message(), "Failed to setup app: refused");
        EXPECT_EQ(ended.error().code(), c.code);
        // Compares the end of the name only, because the folders in front of it depend on how the
        // build names its sources.
        EXPECT_TRUE(std::string_view(ended.error().where().file_name()).ends_with(c.raised_in))
            << ended.error().where().file_name();
    }
}

// The listening page is that of "main" in every case; the window it listens on and the window that
// reports vary. An event is heard when both the window and the event name match, so a page can
// follow another window but does not hear that window's events unasked.
TEST(ApplicationRun, WindowEventsReachThePagesListeningOnTheirWindow) {
    const struct Case {
        std::string_view name;
        std::string listened_on;  // by the page of "main"
        std::string event_name;
        std::string reported_by;
        window::WindowEvent event;
        bool heard;
    } cases[] = {
        {"a resize of the window", "main", "sorel://resize", "main", window::Resized{{800, 600}},
         true},
        {"a move of the window", "main", "sorel://move", "main", window::Moved{{10, 20}}, true},
        {"its focus", "main", "sorel://focus", "main", window::Focused{}, true},
        {"the theme", "main", "sorel://theme-changed", "main",
         window::ThemeChanged{window::Theme::dark}, true},
        {"another window's resize", "main", "sorel://resize", "second", window::Resized{{800, 600}},
         false},
        {"a resize of a window listened on from another's page", "second", "sorel://resize",
         "second", window::Resized{{800, 600}}, true},
        {"an event nobody listens for", "main", "sorel://resize", "main", window::Moved{{10, 20}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both windows are made for every case, as some of them listen on "second" or report from
        // it.
        FakeShellApp run({{"main"}, {"second"}});
        ASSERT_TRUE(run.app);
        std::vector<std::string> pages_heard;
        // One event does it all, in this order: the listener has to be there before the report,
        // and the scripts are collected before the exit is asked for. Without that request the run
        // would go on, since neither window is closed.
        run.shell->post([&] {
            listen(*run.app, *run.shell, "main", c.listened_on, c.event_name);
            run.shell->report(c.reported_by, c.event);
            pages_heard = heard(*run.shell);
            run.shell->request_exit(0);
        });
        EXPECT_TRUE(run.app->run());
        EXPECT_EQ(pages_heard, c.heard ? std::vector<std::string>{"main: " + c.event_name}
                                       : std::vector<std::string>{});
    }
}

// A test build's observer hears every event, the close requests a page decides included.
TEST(ApplicationRun, TheObserverHearsEveryWindowEvent) {
    // Declared before the application, so it outlives the observer that writes to it by reference.
    std::vector<std::string> observed;
    ApplicationHooks hooks;
    hooks.observe_events = [&](const std::string& label, const window::WindowEvent& event) {
        observed.push_back(label + ": " + std::string(window::page_event_name(event)));
    };
    // The empty braces stand for no arrangement: an empty function is tested for and skipped in
    // the constructor.
    FakeShellApp run({{"main"}}, {}, std::move(hooks));
    ASSERT_TRUE(run.app);
    run.shell->post([&] {
        listen(*run.app, *run.shell, "main", "main", "sorel://close-requested");
        run.shell->report("main", window::Focused{});
        // The page listens for this request, so the window stays open and the observer hears the
        // request alone. The destroy() that follows brings the third event and ends the run.
        run.shell->user_closes("main");
        run.shell->destroy("main");
    });
    ASSERT_TRUE(run.app->run());
    EXPECT_EQ(observed,
              (std::vector<std::string>{"main: sorel://focus", "main: sorel://close-requested",
                                        "main: sorel://destroyed"}));
}

TEST(ApplicationRun, TheWebViewLayerGetsThePageBridgeAndTheSettings) {
    FakeShellApp run({{"main"}});
    ASSERT_TRUE(run.app);
    // Available once the application is built: the checks down to the builtins come before run(),
    // when no window has been made yet.
    const auto& environment = run.shell->webview_environment();
    ASSERT_TRUE(environment);
    EXPECT_EQ(environment->bridge, run.app->page_bridge());
    // Compares pointers, so an equal copy of the settings would not pass.
    EXPECT_EQ(environment->builtins, run.builtins);
    // Each window is made from its entry as the settings have it.
    run.shell->post([&] { run.shell->user_closes("main"); });
    ASSERT_TRUE(run.app->run());
    ASSERT_EQ(run.shell->made().size(), 1U);
    // Compares the whole configuration, not just the label, so a field lost or altered between the
    // settings and the shell shows up here.
    EXPECT_EQ(run.shell->made().front(), run.builtins->settings.application.windows.front());
}

}  // namespace
}  // namespace fendrel::app
