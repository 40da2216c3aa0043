// End to end through the loader: the stand-in runtime is found in the folder named by
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, creates the shared environment, a controller and settings,
// and logs what the program asked of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/callback.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/loader.hpp"

namespace fendrel::window::webview2 {
namespace {

using Microsoft::WRL::ComPtr;
namespace fs = std::filesystem;

// The process id in the name keeps test processes that run side by side out of each other's logs
// and data folders. Within one process each call gives the same path.
fs::path temp_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return fs::path(buffer) / (L"fendrel-standin-" + std::to_wstring(GetCurrentProcessId()));
}

class StandinTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fs::create_directories(temp_folder());
        SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                                platform::win32::to_wide(FENDREL_STANDIN_RUNTIME_DIR).c_str());
        SetEnvironmentVariableW(L"FAKE_WEBVIEW2_LOG", log_path().c_str());
        // WebView2 needs a single-threaded apartment and delivers its results through that
        // thread's message queue, which is why the tests pump messages while they wait.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that is still in use cannot
        // turn the clean-up into a test failure.
        fs::remove_all(temp_folder(), ignored);
    }
    // Removes the log of the test before, so that the numbers of logged calls the tests expect
    // start from zero. A log that does not exist yet is no error.
    void SetUp() override {
        std::error_code ignored;
        fs::remove(log_path(), ignored);
    }

    static fs::path log_path() { return temp_folder() / L"calls.jsonl"; }

    // The logged calls named `call`, in order.
    static std::vector<nlohmann::json> logged(const std::string& call) {
        // The log holds one JSON object per line. A missing file gives an empty list, so a test
        // sees "never called" as size 0, while a malformed line throws and fails the test.
        std::vector<nlohmann::json> found;
        std::ifstream file(log_path());
        std::string line;
        while (std::getline(file, line)) {
            auto entry = nlohmann::json::parse(line);
            if (entry.at("call").get<std::string>() == call) {
                found.push_back(std::move(entry));
            }
        }
        return found;
    }
};

TEST_F(StandinTest, RuntimeIsFoundThroughTheFolderOverride) {
    EXPECT_TRUE(runtime_installed());
    platform::win32::CoTaskMemOutString version;
    ASSERT_EQ(GetAvailableCoreWebView2BrowserVersionString(nullptr, version.put()), S_OK);
    EXPECT_EQ(version.view(), L"120.0.2210.61");
}

TEST_F(StandinTest, EnvironmentIsCreatedOncePerFolderWithTheShellsOptions) {
    // Each test that makes an environment uses a data folder of its own. With a folder used
    // before, environment_for would hand back the existing environment and no creation would be
    // logged.
    const fs::path folder = temp_folder() / L"data-one";
    const auto first = environment_for(folder, window::WindowConfig{});
    ASSERT_TRUE(first) << first.error().diagnostic();
    ASSERT_TRUE(*first);

    // A later web view for the same folder ignores its own arguments and shares the first.
    window::WindowConfig other;
    other.additional_browser_args = "--ignored";
    // Appending an empty path adds a trailing separator, so this is the same folder spelled
    // differently. It has to lead to the same environment.
    const auto second = environment_for(folder / L"", other);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->Get(), second->Get());

    const auto created = logged("CreateWebViewEnvironmentWithOptionsInternal");
    // One logged creation for two calls proves that the second was answered without going to the
    // runtime, beyond the two pointers being equal.
    ASSERT_EQ(created.size(), 1u);
    const auto& call = created.front();
    EXPECT_EQ(call.at("checkRunningInstance"), true);
    EXPECT_EQ(call.at("runtimeType"), 1);
    EXPECT_EQ(call.at("userDataFolder"), platform::win32::to_utf8(folder.native()));
    const auto& options = call.at("options");
    // These are the arguments used when the window configuration names none.
    EXPECT_EQ(options.at("additionalBrowserArguments"),
              "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
              "--autoplay-policy=no-user-gesture-required");
    EXPECT_EQ(options.at("language"), platform::win32::to_utf8(user_ui_language()));
    // Higher than the 120.0.2210.61 the runtime reports in the test above, yet creating the
    // environment is expected to succeed.
    EXPECT_EQ(options.at("targetCompatibleBrowserVersion"), "144.0.3719.77");
    EXPECT_EQ(options.at("areBrowserExtensionsEnabled"), false);
    EXPECT_EQ(options.at("scrollBarStyle"), 0);

    platform::win32::CoTaskMemOutString data_folder;
    ComPtr<ICoreWebView2Environment7> environment7;
    ASSERT_EQ(first->As(&environment7), S_OK);
    ASSERT_EQ(environment7->get_UserDataFolder(data_folder.put()), S_OK);
    EXPECT_EQ(data_folder.view(), folder.native());

    // The same configuration with a new folder does create an environment, and now its arguments
    // count.
    const auto another = environment_for(temp_folder() / L"data-two", other);
    ASSERT_TRUE(another);
    EXPECT_NE(another->Get(), first->Get());
    // The log still holds the first creation, hence two entries with the new one last. Its
    // arguments are exactly "--ignored": arguments from the configuration replace the default ones
    // and are not appended to them.
    const auto both = logged("CreateWebViewEnvironmentWithOptionsInternal");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.back().at("options").at("additionalBrowserArguments"), "--ignored");
}

TEST_F(StandinTest, ControllerAndSettingsAnswerThroughTheWait) {
    const auto environment = environment_for(temp_folder() / L"data-three", window::WindowConfig{});
    ASSERT_TRUE(environment) << environment.error().diagnostic();
    ComPtr<ICoreWebView2Environment10> environment10;
    ASSERT_EQ(environment->As(&environment10), S_OK);
    ComPtr<ICoreWebView2ControllerOptions> options;
    ASSERT_EQ(environment10->CreateCoreWebView2ControllerOptions(&options), S_OK);
    // Set explicitly so that the value can be found again in the log entry checked below.
    ASSERT_EQ(options->put_IsInPrivateModeEnabled(FALSE), S_OK);

    // The system's STATIC class saves registering a window class. Without WS_VISIBLE the window
    // never appears on the screen; it only serves as the parent of the controller.
    const HWND window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    bool arrived = false;
    ComPtr<ICoreWebView2Controller> controller;
    // The callback writes to locals by reference, so the test must not leave this scope normally
    // before the result has arrived.
    const auto handler = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Controller* created) {
            arrived = true;
            EXPECT_EQ(result, S_OK);
            // Assigning to the ComPtr takes a reference, which keeps the controller alive after
            // the callback returns.
            controller = created;
        });
    ASSERT_EQ(environment10->CreateCoreWebView2ControllerWithOptions(window, options.Get(),
                                                                     handler.Get()),
              S_OK);
    EXPECT_FALSE(arrived) << "the result should arrive through the message queue";
    // Runs the message loop until the callback has set the flag; without pumping, the posted
    // result would never be delivered.
    ASSERT_TRUE(pump_messages_until([&] { return arrived; }));
    ASSERT_TRUE(controller);

    ComPtr<ICoreWebView2> webview;
    ASSERT_EQ(controller->get_CoreWebView2(&webview), S_OK);
    ComPtr<ICoreWebView2Settings> settings;
    ASSERT_EQ(webview->get_Settings(&settings), S_OK);
    EXPECT_EQ(settings->put_IsStatusBarEnabled(FALSE), S_OK);
    ComPtr<ICoreWebView2Settings9> settings9;
    ASSERT_EQ(settings.As(&settings9), S_OK);
    EXPECT_EQ(settings9->put_IsNonClientRegionSupportEnabled(TRUE), S_OK);

    // Creation with options is logged under the name of the plain method, and the entry carries
    // the private mode flag set above.
    const auto controllers = logged("ICoreWebView2Environment::CreateCoreWebView2Controller");
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers.front().at("isInPrivateModeEnabled"), false);
    const auto status_bar = logged("ICoreWebView2Settings::put_IsStatusBarEnabled");
    ASSERT_EQ(status_bar.size(), 1u);
    EXPECT_EQ(status_bar.front().at("value"), false);
    EXPECT_EQ(logged("ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled").size(), 1u);
    DestroyWindow(window);
}

TEST_F(StandinTest, ScriptedPageEventsReachTheHandlers) {
    const fs::path events = temp_folder() / L"events.jsonl";
    {
        std::ofstream file(events);
        // One event per line, in the order in which they are to be raised. The completed
        // navigation comes last, so waiting for it means that the events before it have been
        // delivered.
        file << R"({"event": "NavigationStarting", "uri": "https://blocked.example/"})" << '\n'
             << R"({"event": "NavigationStarting", "uri": "https://app.example/login"})" << '\n'
             << R"({"event": "WebMessageReceived", "message": "hello"})" << '\n'
             << R"({"event": "WebMessageReceived", "message": {"not": "text"}})" << '\n'
             << R"({"event": "NewWindowRequested", "uri": "https://app.example/popup"})" << '\n'
             << R"({"event": "GotFocus"})" << '\n'
             << R"({"event": "NavigationCompleted", "isSuccess": true})" << '\n';
    }
    SetEnvironmentVariableW(L"FAKE_WEBVIEW2_EVENTS", events.c_str());

    const auto environment = environment_for(temp_folder() / L"data-four", window::WindowConfig{});
    ASSERT_TRUE(environment) << environment.error().diagnostic();
    const HWND window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                        nullptr, nullptr, nullptr, nullptr);
    ComPtr<ICoreWebView2Controller> controller;
    const auto created = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [&](HRESULT, ICoreWebView2Controller* result) { controller = result; });
    ASSERT_EQ((*environment)->CreateCoreWebView2Controller(window, created.Get()), S_OK);
    ASSERT_TRUE(pump_messages_until([&] { return controller != nullptr; }));
    ComPtr<ICoreWebView2> webview;
    ASSERT_EQ(controller->get_CoreWebView2(&webview), S_OK);

    std::vector<std::wstring> messages;
    bool completed = false;
    int focused = 0;
    // The registrations share one token, each overwriting the last, because no handler is removed
    // again.
    EventRegistrationToken token{};
    ASSERT_EQ(
        webview->add_NavigationStarting(
            make_callback<ICoreWebView2NavigationStartingEventHandler>(
                [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                    platform::win32::CoTaskMemOutString uri;
                    args->get_Uri(uri.put());
                    return args->put_Cancel(uri.view().find(L"blocked") != std::wstring_view::npos);
                })
                .Get(),
            &token),
        S_OK);
    ASSERT_EQ(webview->add_WebMessageReceived(
                  make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
                      [&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                          platform::win32::CoTaskMemOutString text;
                          // The second scripted message is an object, for which the string getter
                          // fails, so it is skipped and only "hello" is collected.
                          if (SUCCEEDED(args->TryGetWebMessageAsString(text.put()))) {
                              messages.emplace_back(text.view());
                          }
                      })
                      .Get(),
                  &token),
              S_OK);
    ASSERT_EQ(webview->add_NewWindowRequested(
                  make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
                      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                          return args->put_Handled(TRUE);
                      })
                      .Get(),
                  &token),
              S_OK);
    ASSERT_EQ(controller->add_GotFocus(
                  make_callback<ICoreWebView2FocusChangedEventHandler>([&](ICoreWebView2Controller*,
                                                                           IUnknown*) {
                      ++focused;
                  }).Get(),
                  &token),
              S_OK);
    ASSERT_EQ(webview->add_NavigationCompleted(
                  make_callback<ICoreWebView2NavigationCompletedEventHandler>(
                      [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                          completed = true;
                      })
                      .Get(),
                  &token),
              S_OK);

    // The handlers are registered before this call, as the scripted events follow from the
    // navigation.
    ASSERT_EQ(webview->Navigate(L"https://app.example/login"), S_OK);
    EXPECT_FALSE(completed) << "events arrive through the message queue";
    ASSERT_TRUE(pump_messages_until([&] { return completed; }));
    // The variable belongs to the whole process; clearing it keeps these events out of tests that
    // run later.
    SetEnvironmentVariableW(L"FAKE_WEBVIEW2_EVENTS", nullptr);

    EXPECT_EQ(messages, std::vector<std::wstring>{L"hello"});
    EXPECT_EQ(focused, 1);
    const auto starts = logged("event:NavigationStarting");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].at("cancel"), true);
    EXPECT_EQ(starts[1].at("cancel"), false);
    const auto popups = logged("event:NewWindowRequested");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups.front().at("handled"), true);
    platform::win32::CoTaskMemOutString source;
    ASSERT_EQ(webview->get_Source(source.put()), S_OK);
    // The source is the page navigated to, neither the cancelled address nor that of the popup.
    EXPECT_EQ(source.view(), L"https://app.example/login");
    DestroyWindow(window);
}

}  // namespace
}  // namespace fendrel::window::webview2
