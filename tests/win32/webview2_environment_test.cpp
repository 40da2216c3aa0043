// The web view environment without a runtime: data folder, language, options, the shared table,
// the message wait and the runtime-missing dialog.
#include <gtest/gtest.h>
#include <windows.h>
// Task dialog messages; needs windows.h first.
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "platform/win32/wide_path.hpp"
#include "window/win32/webview2/environment.hpp"
#include "window/win32/webview2/environment_table.hpp"
#include "window/win32/webview2/runtime_missing_dialog.hpp"

namespace fendrel::window::webview2 {
namespace {

using Microsoft::WRL::ComPtr;
using path = std::wstring;

// An entry's absolute folder is returned unchanged, a relative one is joined to the local folder,
// and the identifier is the last component only when the entry names no folder.
TEST(DataFolderTest, JoinsTheIdentifierOrUsesTheEntrysFolder) {
    const path local = L"C:\\Users\\ana\\AppData\\Local";
    EXPECT_EQ(resolve_data_folder(std::nullopt, local, "com.fendrel.desktop"),
              path(L"C:\\Users\\ana\\AppData\\Local\\com.fendrel.desktop"));
    EXPECT_EQ(resolve_data_folder(path(L"D:\\Profiles\\one"), local, "com.fendrel.desktop"),
              path(L"D:\\Profiles\\one"));
    EXPECT_EQ(resolve_data_folder(path(L"Profiles\\one"), local, "com.fendrel.desktop"),
              path(L"C:\\Users\\ana\\AppData\\Local\\Profiles\\one"));
    // Without a local folder there is nothing to join to, so the result is empty. An absolute
    // entry needs no base and still resolves, as the next case shows.
    EXPECT_EQ(resolve_data_folder(std::nullopt, std::nullopt, "com.fendrel.desktop"), std::nullopt);
    EXPECT_EQ(resolve_data_folder(path(L"D:\\Profiles\\one"), std::nullopt, "x"),
              path(L"D:\\Profiles\\one"));
}

TEST(DataFolderTest, LiesInTheUsersLocalApplicationData) {
    const auto local = local_app_data_folder();
    ASSERT_TRUE(local);
    EXPECT_TRUE(platform::win32::is_absolute_path(*local));
    const auto folder = web_view_data_folder(window::WindowConfig{}, "com.fendrel.desktop");
    EXPECT_EQ(folder, *local + L"\\com.fendrel.desktop");
    window::WindowConfig relative;
    // The two bytes C3 A9 are UTF-8 for U+00E9, so the path must be converted as UTF-8 and not
    // through the ANSI code page. The forward slash stays as written, because joining adds a
    // separator without normalising the rest.
    relative.data_directory = base::FilePath{"Profiles/\xC3\xA9"};
    EXPECT_EQ(web_view_data_folder(relative, "x"), *local + L"\\Profiles/\u00e9");
    window::WindowConfig absolute;
    absolute.data_directory = base::FilePath{"D:\\Data"};
    EXPECT_EQ(web_view_data_folder(absolute, "x"), L"D:\\Data");
}

TEST(FolderTableTest, OneEntryPerFolderComparedByComponents) {
    FolderTable<std::shared_ptr<int>> table;
    EXPECT_EQ(table.find(path(L"C:\\Data\\app")), nullptr);
    const auto first = table.store(path(L"C:\\Data\\app"), std::make_shared<int>(1));
    // Slash direction, a trailing separator, doubled separators and a dot component do not make a
    // different folder. If they did, one folder could end up with two entries.
    for (const wchar_t* same : {L"C:\\Data\\app", L"C:/Data/app", L"C:\\Data\\app\\",
                                L"C:\\Data\\\\app", L"C:\\Data\\.\\app"}) {
        EXPECT_EQ(table.find(path(same)), first) << platform::win32::to_utf8(same);
    }
    // app2 shares its leading text with the stored folder and C:\Data is its parent, so a
    // comparison by text prefix would wrongly match one of them.
    for (const wchar_t* other : {L"C:\\Data\\app2", L"C:\\Data", L"D:\\Data\\app", L"Data\\app"}) {
        EXPECT_EQ(table.find(path(other)), nullptr) << platform::win32::to_utf8(other);
    }
    // No folder is a key of its own: it misses until something is stored under it, and it does not
    // fall back to the entry for a named folder.
    EXPECT_EQ(table.find(std::nullopt), nullptr);
    const auto none = table.store(std::nullopt, std::make_shared<int>(2));
    EXPECT_EQ(table.find(std::nullopt), none);
    EXPECT_NE(none, first);
}

TEST(FolderTableTest, FirstStoredValueWins) {
    FolderTable<std::shared_ptr<int>> table;
    const auto first = table.store(path(L"C:\\Data"), std::make_shared<int>(1));
    // The second store drops its own value and hands back the first pointer, so a caller must go
    // on with what store returns and not with what it passed in.
    EXPECT_EQ(table.store(path(L"C:\\Data"), std::make_shared<int>(2)), first);
    EXPECT_EQ(*table.find(path(L"C:\\Data")), 1);
}

TEST(LanguageTest, IsALocaleNameOfTheUsersUiLanguage) {
    const std::wstring language = user_ui_language();
    ASSERT_FALSE(language.empty());
    EXPECT_LT(language.size(), 32u);
    // Round trip: the name stands for the same language as the system's LANGID.
    const LCID back = LocaleNameToLCID(language.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES);
    // Only the primary language is compared. A name that comes back with another region, or with
    // none, still passes as long as the language agrees.
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(back)), PRIMARYLANGID(GetUserDefaultUILanguage()));
}

TEST(EnvironmentOptionsForTest, CarryArgumentsLanguageAndEntrySwitches) {
    window::WindowConfig config;
    config.browser_extensions_enabled = true;
    config.scroll_bar_style = window::ScrollBarStyle::fluent_overlay;
    const auto options = environment_options_for(config);
    ASSERT_TRUE(options) << options.error().message();

    platform::win32::CoTaskMemOutString text;
    ASSERT_EQ((*options)->get_AdditionalBrowserArguments(text.put()), S_OK);
    // The config above sets no browser arguments, so this text is what the options carry by
    // default.
    EXPECT_EQ(text.view(),
              L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
              L"--autoplay-policy=no-user-gesture-required");
    ASSERT_EQ((*options)->get_Language(text.put()), S_OK);
    EXPECT_EQ(text.view(), user_ui_language());

    // Extensions and the scroll bar style sit on later interfaces of the same options object,
    // which are reached through QueryInterface. The flag starts as FALSE so that TRUE can only
    // come from the getter.
    ComPtr<ICoreWebView2EnvironmentOptions6> options6;
    ASSERT_EQ(options->As(&options6), S_OK);
    BOOL extensions = FALSE;
    EXPECT_EQ(options6->get_AreBrowserExtensionsEnabled(&extensions), S_OK);
    EXPECT_EQ(extensions, TRUE);
    ComPtr<ICoreWebView2EnvironmentOptions8> options8;
    ASSERT_EQ(options->As(&options8), S_OK);
    COREWEBVIEW2_SCROLLBAR_STYLE style{};
    EXPECT_EQ(options8->get_ScrollBarStyle(&style), S_OK);
    EXPECT_EQ(style, COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY);
}

TEST(EnvironmentForTest, RefusesAnUnusableProxyBeforeAnythingElse) {
    window::WindowConfig config;
    // The address itself parses, so the refusal is about using it as a proxy. On a machine without
    // a runtime, a check made after the loader ran would report the loader's error instead of this
    // message.
    config.proxy_url = *base::Url::parse("https://proxy.example:443");
    const auto environment = environment_for(std::nullopt, config);
    ASSERT_FALSE(environment);
    EXPECT_EQ(environment.error().message(), "Invalid proxy url");
}

TEST(EnvironmentForTest, WithoutRuntimeFailsWithTheLoadersResult) {
    // A precondition and not a result: with a runtime present the call below could succeed, so the
    // test stops here with a clear reason.
    ASSERT_FALSE(runtime_installed()) << "this machine has a WebView2 runtime";
    const auto environment = environment_for(path(L"C:\\NoRuntimeHere"), window::WindowConfig{});
    ASSERT_FALSE(environment);
    // HRESULT is a signed 32-bit type, so widening keeps the sign: 0x80070002 becomes -2147024894
    // and not a large positive number.
    EXPECT_EQ(environment.error().code(),
              static_cast<std::int64_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
}

TEST(MessageWaitTest, ReturnsAtOnceWhenAlreadyDone) {
    // Nothing is posted: a wait that called GetMessage first would block for ever.
    EXPECT_TRUE(pump_messages_until([] { return true; }));
}

// Global because a window procedure has no access to a test's locals. It needs no atomic: messages
// are dispatched on the thread that created the window, even when another thread posts them. Each
// test that uses it sets it to 0 first.
int app_messages_handled = 0;

LRESULT CALLBACK count_app_messages(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP) {
        ++app_messages_handled;
        return 0;
    }
    // Creation messages pass through here too. Without the default handling CreateWindowExW would
    // fail.
    return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window that counts the WM_APP messages it gets.
HWND make_counting_window() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &count_app_messages;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"FendrelMessageWaitTest";
    RegisterClassW(&window_class);  // fails harmlessly once registered
    return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           window_class.hInstance, nullptr);
}

TEST(MessageWaitTest, DispatchesUntilDoneAndStopsOnQuit) {
    const HWND window = make_counting_window();
    ASSERT_NE(window, nullptr);

    // A completion that arrives later, from elsewhere, as a message.
    app_messages_handled = 0;
    // The delay lets the wait start on an empty queue, so it has to block and wake up again
    // instead of finding the messages ready.
    std::thread poster([window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(window, WM_APP, 0, 0);
        PostMessageW(window, WM_APP, 0, 0);
    });
    // The condition holds only after the second message has been dispatched, so the wait must test
    // it again after the first and carry on.
    EXPECT_TRUE(pump_messages_until([] { return app_messages_handled == 2; }));
    // Joined before the first ASSERT that could return early, since destroying a thread that is
    // still joinable ends the process.
    poster.join();
    EXPECT_EQ(app_messages_handled, 2);

    PostQuitMessage(7);
    // The condition never holds, so the quit request is the one thing that can end this wait.
    const auto stopped = pump_messages_until([] { return false; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code(), static_cast<std::int64_t>(E_ABORT));
    // The quit request is still there for the thread's own loop.
    MSG quit{};
    // PM_REMOVE also takes the request off the thread's queue. Left there, it would end the wait
    // of a later test on the same thread.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
    DestroyWindow(window);
}

TEST(MessageWaitTest, AQuitWaitingBehindTheAnswerStillEndsTheWait) {
    // The user closes the window, then the browser answers: GetMessage hands out the answer
    // first, but the wait was for a window that is gone.
    const HWND window = make_counting_window();
    ASSERT_NE(window, nullptr);
    app_messages_handled = 0;
    PostQuitMessage(0);
    PostMessageW(window, WM_APP, 0, 0);
    // Dispatching the answer makes the condition true, yet the result must be E_ABORT. The wait
    // therefore has to look for a pending quit even once it is done.
    const auto stopped = pump_messages_until([] { return app_messages_handled == 1; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code(), static_cast<std::int64_t>(E_ABORT));
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    DestroyWindow(window);
}

TEST(RuntimeMissingDialogTest, ContentIsThreeParagraphsWithTheLink) {
    const std::wstring content = runtime_missing_dialog_content();
    EXPECT_EQ(content.size(), 312u);
    EXPECT_EQ(content,
              L"Could not find the WebView2 Runtime.\n\n"
              L"Make sure it is installed or download it from "
              L"<A href=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2\">"
              L"https://developer.microsoft.com/en-us/microsoft-edge/webview2</A>\n\n"
              L"You may have it installed on another user account, but it is not available "
              L"for this one.\n");
    EXPECT_EQ(runtime_missing_error().message(),
              "Could not find the webview runtime, make sure it is installed");
}

// The opener is a plain function pointer without a context argument, so what it was given is
// collected in a global that the test clears first.
std::vector<std::wstring> opened_links;
void record_link(LPCWSTR target) {
    opened_links.emplace_back(target);
}

TEST(RuntimeMissingDialogTest, CallbackOpensClickedLinksOnly) {
    opened_links.clear();
    // The callback's reference data carries the opener as an integer. The compiler cannot check
    // the cast back, so record_link must keep the signature the callback expects.
    const auto reference = reinterpret_cast<LONG_PTR>(&record_link);
    const wchar_t* link = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2";
    EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_HYPERLINK_CLICKED, 0,
                                              reinterpret_cast<LPARAM>(link), reference),
              S_OK);
    // S_OK lets the task dialog close on a button; S_FALSE would keep it open. This notification
    // and the next carry no link, so the opener must not run for them.
    EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_BUTTON_CLICKED, IDOK, 0, reference),
              S_OK);
    EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_CREATED, 0, 0, reference), S_OK);
    EXPECT_EQ(opened_links, std::vector<std::wstring>{link});
}

// Finds this process's top-level window with the given caption.
HWND find_own_window(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        HWND found = nullptr;
    } search{caption};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            if (process == GetCurrentProcessId() && std::wstring_view(text) == s.caption &&
                IsWindowVisible(window)) {
                s.found = window;
                // Stops at the first match. EnumWindows then returns FALSE as well, so success is
                // read from found and not from its result.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(RuntimeMissingDialogTest, ShowsAnOwnerlessErrorDialogUntilOk) {
    std::atomic<bool> seen{false};
    // Starts as true so that the check below cannot pass unless the closer really looked at the
    // dialog.
    std::atomic<bool> had_owner{true};
    // Showing the dialog blocks the test's thread, so a second thread has to find it and press OK.
    // It tries 400 times, 50 ms apart, which is about 20 seconds, and then gives up.
    std::thread closer([&] {
        for (int attempt = 0; attempt < 400; ++attempt) {
            if (const HWND dialog = find_own_window(L"Error")) {
                seen = true;
                // Read before the click, because the window is gone once OK has been handled.
                had_owner = GetWindow(dialog, GW_OWNER) != nullptr;
                SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int button = 0;
    const HRESULT result = show_runtime_missing_dialog(&record_link, &button);
    // The join must come before the ASSERT, whose early return would destroy a running thread. It
    // also makes both flags final.
    closer.join();
    ASSERT_TRUE(seen) << "no dialog captioned \"Error\" appeared";
    EXPECT_FALSE(had_owner);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(button, IDOK);
}

}  // namespace
}  // namespace fendrel::window::webview2
