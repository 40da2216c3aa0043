/*
 * Runs the whole application over the real Windows shell and checks windows, exit codes, page
 * events and raw input registration. A test adjusts the built-in settings or the shell hooks,
 * calls build, posts its steps to the shell's loop with a delay and then enters run, which blocks
 * until the loop ends. The posted steps leave their findings in locals that are checked after the
 * run, and they close or destroy the last window, since that is what ends it. Page tests swap the
 * web view for one that records scripts.
 */
#include "app/application.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "app/win32/win32_shell.hpp"
#include "bridge/modules/event_module.hpp"
#include "platform/win32/ole_apartment.hpp"

namespace fendrel::app::win32 {
namespace {

// Start-up enters the main thread's apartment for the whole run; these tests stand in for it.
const auto apartment = platform::win32::OleApartment::enter();

// The application as start-up builds it, from the real built-in settings, with its windows on a
// class of their own so that programs looking for the shell's window never see them.
class ApplicationTest : public testing::Test {
  protected:
    void SetUp() override {
        auto constructed = construct_builtins(IconLoader{});
        ASSERT_TRUE(constructed) << constructed.error().diagnostic();
        builtins = std::move(*constructed);
        for (window::WindowConfig& window : builtins.settings.application.windows) {
            window.window_classname = "Fendrel Test Window";
        }
    }

    // The application over the Windows shell, which `shell` then points to.
    std::unique_ptr<Application> build(ShellHooks hooks = {},
                                       DeviceEventFilter devices = DeviceEventFilter::unfocused) {
        // Uses EXPECT where the shell and application are made, because ASSERT returns without a
        // value and cannot be used in a function that returns a pointer.
        auto builder = create_app_builder();
        EXPECT_TRUE(builder);
        // A copy is taken here, so a test has to change `builtins` before it calls build; later
        // changes do not reach the application.
        auto shared = std::make_shared<const BuiltIns>(builtins);
        auto made = Win32Shell::create(shared, devices, std::move(hooks));
        EXPECT_TRUE(made) << made.error().diagnostic();
        if (!made) {
            return nullptr;
        }
        // The pointer is taken before ownership moves into the application, so `shell` is valid
        // only as long as the application that build returns.
        shell = made->get();
        auto app = Application::build(std::move(*builder), shared, std::move(*made));
        EXPECT_TRUE(app) << app.error().diagnostic();
        return app ? std::move(*app) : nullptr;
    }

    // Closes the window labelled `label` as the user would, once the loop runs.
    void close_later(const std::string& label, int delay_ms = 100) {
        // The label is captured by value because the callback runs after this function has
        // returned. If the window is already gone, nothing happens.
        shell->loop().post_after(std::chrono::milliseconds(delay_ms), [this, label] {
            if (auto window = shell->windows()->find(label)) {
                PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
            }
        });
    }

    BuiltIns builtins;
    Win32Shell* shell = nullptr;
};

TEST_F(ApplicationTest, TheReadyEventCreatesTheMainWindowAndClosingItEndsTheRun) {
    auto app = build();
    ASSERT_TRUE(app);
    std::string title;
    bool maximized = false;
    // Title and state are read while the window exists and checked after the run, when it no
    // longer does. The locals are captured by reference, which works because run does not return
    // before the loop has ended.
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        auto window = shell->windows()->find("main");
        ASSERT_TRUE(window);
        title = window->title();
        maximized = window->is_maximized();
        // Posted and not sent, so the close is handled after this callback has returned.
        PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    });
    const auto ended = app->run();
    ASSERT_TRUE(ended) << ended.error().diagnostic();
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(title, "Fendrel");
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(shell->windows()->empty());
}

TEST_F(ApplicationTest, TheMainWindowShowsTheDefaultWindowIcon) {
    window::Image icon;
    icon.width = icon.height = 32;
    // Four bytes per pixel, 32 * 32 * 4 = 4096 in all, each 255: an opaque white square.
    icon.rgba.assign(32 * 32 * 4, 255);
    builtins.default_window_icon = icon;
    auto app = build();
    ASSERT_TRUE(app);
    LRESULT small_icon = 0;
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        const HWND hwnd = shell->windows()->find("main")->hwnd();
        // Sending waits for the window's answer, so the icon handle is known before the close is
        // posted. Zero would mean that the window has no small icon.
        small_icon = SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(app->run());
    EXPECT_NE(small_icon, 0);
}

TEST_F(ApplicationTest, TheRunGoesOnUntilTheLastWindowIsDestroyed) {
    window::WindowConfig second = builtins.settings.application.windows.front();
    // The copy needs its own label, since a repeated label makes the set-up fail. It is appended
    // before build, which copies the settings.
    second.label = "second";
    second.maximized = false;
    builtins.settings.application.windows.push_back(second);
    auto app = build();
    ASSERT_TRUE(app);
    std::size_t left_after_first_close = 0;
    close_later("second", 100);
    // The second window is asked to close at 100 ms; the 300 ms after that leave time for its
    // destruction. The count taken here should be 1, and closing the main window then ends the
    // run.
    shell->loop().post_after(std::chrono::milliseconds(400), [&] {
        left_after_first_close = shell->windows()->windows().size();
        if (auto window = shell->windows()->find("main")) {
            PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
        }
    });
    const auto ended = app->run();
    ASSERT_TRUE(ended) << ended.error().diagnostic();
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(left_after_first_close, 1U);
}

TEST_F(ApplicationTest, EntriesWithoutTheCreateFlagMakeNoWindow) {
    window::WindowConfig hidden = builtins.settings.application.windows.front();
    hidden.label = "later";
    // The entry stays in the settings, but start-up makes no window for it. The main window still
    // opens and is closed below to end the run.
    hidden.create = false;
    builtins.settings.application.windows.push_back(hidden);
    auto app = build();
    ASSERT_TRUE(app);
    bool later_exists = true;
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        later_exists = shell->windows()->contains("later");
        PostMessageW(shell->windows()->find("main")->hwnd(), WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(app->run());
    EXPECT_FALSE(later_exists);
}

TEST_F(ApplicationTest, ASecondWindowWithTheSameLabelFailsTheSetUp) {
    // Two entries with the label "main". Building still succeeds; the clash shows up only when run
    // sets up the windows, so the error is expected from there.
    builtins.settings.application.windows.push_back(builtins.settings.application.windows.front());
    auto app = build();
    ASSERT_TRUE(app);
    const auto ended = app->run();
    ASSERT_FALSE(ended);
    EXPECT_TRUE(ended.error().message().starts_with("Failed to setup app: "))
        << ended.error().message();
    EXPECT_NE(ended.error().message().find("already exists"), std::string::npos);
    // The window made first is left as it is.
    EXPECT_TRUE(shell->windows()->contains("main"));
    // The program would end here; the test lets the window settle before taking it down.
    MSG message;
    // Run has already returned, so messages are dispatched by hand: ten rounds, each emptying the
    // queue and then sleeping 20 ms, which makes at least 200 ms in all.
    for (int round = 0; round < 10; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

// A web view that only records the scripts the shell runs in its page.
class RecordingWebview final : public window::HostedWebview {
  public:
    std::string label() const override { return "main"; }
    std::string window_label() const override { return "main"; }
    window::PhysicalPosition position() const override { return {}; }
    window::PhysicalSize size() const override { return {}; }
    void evaluate_script(std::string script) override { scripts.push_back(std::move(script)); }
    void on_theme_changed(window::Theme) override {}

    std::vector<std::string> scripts;
};

struct RecordingFactory final : window::WebviewFactory {
    // Made together with the factory, so that a test can keep a share of it before the factory is
    // handed to the shell. Each create call returns this same web view.
    std::shared_ptr<RecordingWebview> webview = std::make_shared<RecordingWebview>();
    base::Result<std::shared_ptr<window::HostedWebview>> create(
        const window::WebviewRequest&) override {
        return webview;
    }
};

// The page of the main window listens for `event` on its own window, as the event module's
// "listen" command registers it.
void listen_on_main_window(bridge::EventModule& events, const std::string& event) {
    bridge::InvokeRequest request;
    request.command = "listen";
    // The target limits the listener to events of the window "main". The number 42 is just a
    // handler id for the page side; no test here calls it.
    request.body = nlohmann::json{
        {"event", event}, {"target", {{"kind", "window"}, {"label", "main"}}}, {"handler", 42U}};
    bridge::Invocation invocation{"main", "main", {}};
    bool answered = false;
    // The answer is expected before handle returns, as the check of `answered` right after it
    // shows; that is also why capturing a local by reference is fine.
    events.handle(std::move(request), bridge::Responder([&](bridge::InvokeAnswer answer) {
                      answered = true;
                      // The streamed part is evaluated only if the expectation fails, that is,
                      // when the answer does hold an error; otherwise std::get would throw.
                      EXPECT_FALSE(std::holds_alternative<bridge::ErrorAnswer>(answer))
                          << std::get<bridge::ErrorAnswer>(answer).value.dump();
                  }),
                  invocation);
    EXPECT_TRUE(answered);
}

// A plain substring search over the recorded scripts: it shows that an event name reached the
// page, not what the script does with it.
bool any_script_mentions(const RecordingWebview& webview, std::string_view text) {
    for (const auto& script : webview.scripts) {
        if (script.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(ApplicationTest, WindowEventsReachThePagesListeningOnTheWindow) {
    auto factory = std::make_unique<RecordingFactory>();
    // Taken before the factory is moved away, so the test can still read the scripts during and
    // after the run.
    auto webview = factory->webview;
    ShellHooks hooks;
    // Moves the factory out of the local, so the hook can supply it once. The local is captured by
    // reference and has to outlive the call.
    hooks.make_webviews = [&](const WebviewEnvironment&) { return std::move(factory); };
    auto app = build(std::move(hooks));
    ASSERT_TRUE(app);
    bool resize_delivered = false;
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        listen_on_main_window(*app->page_bridge()->events(), "sorel://resize");
        EXPECT_EQ(app->page_bridge()->events()->listeners().size(), 1U);
        EXPECT_TRUE(any_script_mentions(*webview, "sorel://resize"));  // the listener's set-up
        // Registering the listener already ran a script that names the event. Without clearing,
        // the check after the resize would pass even if no event came.
        webview->scripts.clear();
        const HWND hwnd = shell->windows()->find("main")->hwnd();
        // The main window starts maximized, so it is restored before it gets a new size.
        ShowWindow(hwnd, SW_RESTORE);
        SetWindowPos(hwnd, nullptr, 0, 0, 1500, 1000, SWP_NOMOVE | SWP_NOZORDER);
        // SetWindowPos sends its size messages before it returns, so the script must have been
        // recorded by now without another turn of the loop.
        resize_delivered = any_script_mentions(*webview, "sorel://resize");
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(app->run());
    EXPECT_TRUE(resize_delivered);
    // Nobody listens for the move: nothing about it reaches the page.
    EXPECT_FALSE(any_script_mentions(*webview, "sorel://move"));
}

TEST_F(ApplicationTest, APageListeningForTheCloseRequestDecidesItself) {
    auto factory = std::make_unique<RecordingFactory>();
    auto webview = factory->webview;
    ShellHooks hooks;
    hooks.make_webviews = [&](const WebviewEnvironment&) { return std::move(factory); };
    auto app = build(std::move(hooks));
    ASSERT_TRUE(app);
    bool still_open = false;
    bool request_delivered = false;
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        listen_on_main_window(*app->page_bridge()->events(), "sorel://close-requested");
        // Sent and not posted: the call returns after the window has handled the close, so the
        // next line can tell whether the window stayed open for the page to decide.
        SendMessageW(shell->windows()->find("main")->hwnd(), WM_CLOSE, 0, 0);
        still_open = shell->windows()->contains("main");
        request_delivered = any_script_mentions(*webview, "sorel://close-requested");
        // The page then destroys the window itself.
        if (auto window = shell->windows()->find("main")) {
            // Destroying skips the close request, which would only be passed to the listening page
            // again.
            window->destroy();
        } else {
            // If the close was not held back, the run ends with code 1 and the check for 0 below
            // fails.
            shell->loop().request_exit(1);
        }
    });
    const auto ended = app->run();
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(request_delivered);
}

TEST_F(ApplicationTest, TheWebViewLayerGetsTheRuntimeCheckAndMakesEachWindowsWebView) {
    struct Factory final : window::WebviewFactory {
        std::vector<std::string> labels;
        std::shared_ptr<window::WebviewHost> host;
        base::Result<std::shared_ptr<window::HostedWebview>> create(
            const window::WebviewRequest& request) override {
            labels.push_back(request.config.label);
            // The request carries a weak reference. Locking it makes the test a co-owner of the
            // host, which has to be given up again before the window closes.
            host = request.host.lock();
            return std::make_shared<RecordingWebview>();
        }
    };
    // The shell owns the factory. This plain pointer is read after the run, while `app` is still
    // in scope.
    Factory* factory = nullptr;
    bool runtime_seen = false;
    ShellHooks hooks;
    hooks.check_runtime = [] { return true; };
    hooks.make_webviews = [&](const WebviewEnvironment& environment) {
        runtime_seen = environment.runtime_installed && environment.bridge != nullptr &&
                       environment.loop != nullptr;
        auto made = std::make_unique<Factory>();
        factory = made.get();
        return made;
    };
    auto app = build(std::move(hooks));
    ASSERT_TRUE(app);
    // Checked before run is called, so the hook must have been called during build, with the
    // result of the runtime check, the bridge and the loop already in place.
    EXPECT_TRUE(runtime_seen);
    std::size_t webviews = 0;
    shell->loop().post_after(std::chrono::milliseconds(100), [&] {
        webviews = shell->windows()->webviews().size();
        // Lets go of the host locked in create, so the test does not keep it alive past the
        // closing of its window.
        factory->host.reset();
        PostMessageW(shell->windows()->find("main")->hwnd(), WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(app->run());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->labels, std::vector<std::string>{"main"});
    EXPECT_EQ(webviews, 1U);
}

TEST_F(ApplicationTest, RawMouseAndKeyboardInputIsRegisteredForTheEventTarget) {
    // Both filters ask for device arrival and removal notices. RIDEV_INPUTSINK is what makes input
    // arrive while another program is in the foreground, so it belongs to `always` alone.
    const struct {
        DeviceEventFilter filter;
        DWORD flags;
    } cases[] = {{DeviceEventFilter::unfocused, RIDEV_DEVNOTIFY},
                 {DeviceEventFilter::always, RIDEV_DEVNOTIFY | RIDEV_INPUTSINK}};
    for (const auto& c : cases) {
        // Registrations belong to the process and are kept per usage, so the second build replaces
        // those of the first and the count stays 2.
        auto app = build({}, c.filter);
        ASSERT_TRUE(app);
        UINT count = 0;
        // With a null array the function returns 0 and only reports how many devices are
        // registered; the second call fetches them and returns their number.
        ASSERT_EQ(GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)), 0u);
        ASSERT_EQ(count, 2u);
        RAWINPUTDEVICE devices[2]{};
        ASSERT_EQ(GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE)), 2u);
        std::vector<std::pair<USHORT, USHORT>> usages;
        for (const RAWINPUTDEVICE& device : devices) {
            usages.emplace_back(device.usUsagePage, device.usUsage);
            EXPECT_EQ(device.dwFlags, c.flags);
            EXPECT_EQ(device.hwndTarget, shell->loop().target_window());
        }
        // Sorted so that the check does not depend on the order in which the system lists the
        // devices. Usage page 1 holds the generic desktop devices, with 2 for the mouse and 6 for
        // the keyboard.
        std::sort(usages.begin(), usages.end());
        EXPECT_EQ(usages, (std::vector<std::pair<USHORT, USHORT>>{{0x01, 0x02}, {0x01, 0x06}}));
    }
}

TEST_F(ApplicationTest, NoRawInputWhenTheFilterSaysNever) {
    // Registrations last as long as the process, and earlier cases made some.
    RAWINPUTDEVICE removals[2] = {{0x01, 0x02, RIDEV_REMOVE, nullptr},
                                  {0x01, 0x06, RIDEV_REMOVE, nullptr}};
    ASSERT_TRUE(RegisterRawInputDevices(removals, 2, sizeof(RAWINPUTDEVICE)));
    auto app = build({}, DeviceEventFilter::never);
    ASSERT_TRUE(app);
    UINT count = 0;
    ASSERT_EQ(GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(ApplicationTest, TheCommandLineIsCaptured) {
    auto app = build();
    ASSERT_TRUE(app);
    EXPECT_FALSE(shell->arguments().empty());  // at least the program itself
    // No run is needed: the shell notes its arguments and thread when it is made, here on the
    // thread of the test.
    EXPECT_EQ(shell->main_thread_id(), GetCurrentThreadId());
}

}  // namespace
}  // namespace fendrel::app::win32
