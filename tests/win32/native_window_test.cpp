#include "window/win32/native_window.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/win32/ole_apartment.hpp"
#include "win32/import_redirect.hpp"
#include "window/win32/file_drop_target.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/window_table.hpp"

namespace fendrel::window::win32 {
namespace {

// Start-up enters the main thread's apartment for the whole run; these tests stand in for it.
const auto apartment = platform::win32::OleApartment::enter();

// Records what the window reports; decides close requests.
struct RecordingSink final : WindowEventSink {
    std::vector<WindowEvent> events;
    bool allow_close = true;

    // The answer matters for a close request, where allow_close decides; other events are answered
    // with true.
    bool on_window_event(const std::string&, const WindowEvent& event) override {
        events.push_back(event);
        return std::holds_alternative<CloseRequested>(event) ? allow_close : true;
    }

    // Copies the recorded events of one kind in order of arrival, so a test can count them
    // whatever else was reported in between.
    template <class Event>
    std::vector<Event> all() const {
        std::vector<Event> found;
        for (const auto& event : events) {
            if (const auto* e = std::get_if<Event>(&event)) {
                found.push_back(*e);
            }
        }
        return found;
    }
};

struct FakeThemeSources final : ThemeSources {
    // In these tests 1 stands for the light theme and 0 for dark. The fields are read at each
    // query, so a test can switch the user's theme while the window is open.
    std::optional<std::uint32_t> light_value = 1;
    std::optional<bool> high_contrast = false;
    std::optional<std::uint32_t> apps_use_light_theme() const override { return light_value; }
    std::optional<bool> should_apps_use_dark_mode() const override { return std::nullopt; }
    std::optional<bool> high_contrast_on() const override { return high_contrast; }
};

// Handles waiting messages in five rounds with 20 ms pauses, about 100 ms in all, so that messages
// arriving a little late are still dealt with. PeekMessageW returns at once on an empty queue, so
// this cannot block as GetMessageW would.
void pump() {
    MSG message;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

// Halves go away from zero, whatever the floating-point rounding mode: 2.5 gives 3 and -2.5 gives
// -3. Expected pixel sizes are computed with it, so a window size rounded another way would be off
// by one at some scales.
long round_away(double value) {
    return std::lround(value);
}

// Pumps until `state` has held for half a second on end, for up to ten seconds; true when it did.
// Wine applies a window's state through its X11 driver, and news of an earlier state may arrive
// late and flip it back: one sample that matches proves nothing, least of all on a busy machine.
template <class State>
bool wait_until_steady(State state) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    ULONGLONG held_since = 0;
    while (GetTickCount64() < deadline) {
        pump();
        const ULONGLONG now = GetTickCount64();
        if (!state()) {
            held_since = 0;
        } else if (held_since == 0) {
            held_since = now;
        } else if (now - held_since >= 500) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

class NativeWindowTest : public testing::Test {
  protected:
    // The awareness belongs to the process and has to be set before the suite's first window
    // exists, so that the sizes read back are physical pixels and not values the system has
    // scaled.
    static void SetUpTestSuite() { make_process_dpi_aware(); }

    void SetUp() override {
        config.label = "test";
        // A class of its own, so that programs looking for the shell's window never see it.
        config.window_classname = "Fendrel Test Window";
        config.title = "Fendrel test";
        // Sizes here are logical; the tests multiply them by the window's scale factor to get
        // pixels, so 640 becomes 960 at a scale of 1.5.
        config.width = 640.0;
        config.height = 400.0;
        config.min_width = 320.0;
        config.min_height = 200.0;
        config.center = true;
        theme = std::make_shared<FakeThemeSources>();
    }

    // Reports a failed creation with its diagnostic and returns null, which is why callers assert
    // the pointer before using it. The window is given the address of the fixture's sink, which
    // outlives the locals of a test body. Messages left over from creation are handled before the
    // return.
    std::shared_ptr<NativeWindow> create(std::optional<window::Image> icon = std::nullopt) {
        WindowServices services;
        services.events = &sink;
        services.theme_sources = theme;
        services.os_version = os_version;
        auto window = NativeWindow::create(config, icon, services);
        EXPECT_TRUE(window) << window.error().diagnostic();
        pump();
        return window ? *window : nullptr;
    }

    WINDOWPLACEMENT placement_of(HWND hwnd) {
        WINDOWPLACEMENT placement{};
        // GetWindowPlacement needs the length filled in beforehand and fails without it.
        placement.length = sizeof placement;
        GetWindowPlacement(hwnd, &placement);
        return placement;
    }

    window::WindowConfig config;
    RecordingSink sink;
    std::shared_ptr<FakeThemeSources> theme;
    // The machine's own version unless a test sets another; it must be set before create(), which
    // copies it into the services.
    OsVersion os_version = real_os_version();
};

// A system with dark mode for applications, whatever the test runs on.
constexpr OsVersion kWindows10{10, 0, 19045};

// The caption's dark-mode attribute as the window last wrote it, seen through the executable's
// own import (the system under test offers no way to read it back).
constexpr DWORD kDarkCaptionAttribute = 20;
// Empty means that nothing was written since the last reset, which the tests tell apart from a
// written FALSE.
std::optional<BOOL> written_dark_caption;

// A web view that records the themes it is told of.
struct ThemeRecordingWebview final : HostedWebview {
    std::vector<Theme> themes;
    std::string label() const override { return "main"; }
    std::string window_label() const override { return "main"; }
    PhysicalPosition position() const override { return {}; }
    PhysicalSize size() const override { return {}; }
    void evaluate_script(std::string) override {}
    void on_theme_changed(Theme theme) override { themes.push_back(theme); }
};

struct ThemeRecordingWebviews final : WebviewFactory {
    // Made along with the factory and handed out by create(), so a test can read the recorded
    // themes after the window has taken the web view.
    std::shared_ptr<ThemeRecordingWebview> made = std::make_shared<ThemeRecordingWebview>();
    base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest&) override {
        return made;
    }
};

// Takes the place of the system function and does not call it: other attributes are dropped and
// still answered with success. The size is checked before the value is read as a BOOL.
HRESULT WINAPI record_window_attribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    if (attribute == kDarkCaptionAttribute && size == sizeof(BOOL)) {
        written_dark_caption = *static_cast<const BOOL*>(value);
    }
    return S_OK;
}

TEST_F(NativeWindowTest, OpensMaximisedOverItsCentredRestoredRectangle) {
    config.maximized = true;
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(window->is_maximized());
    const WINDOWPLACEMENT placement = placement_of(hwnd);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));

    // The restored rectangle: the client area centred with the caption and top border counted.
    const double scale = window->scale_factor();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    RECT allowance{};
    AdjustWindowRect(&allowance, WS_OVERLAPPEDWINDOW, FALSE);
    const long inner_width = round_away(640 * scale);
    const long inner_height = round_away(400 * scale);
    const long x =
        work.left +
        ((work.right - work.left) - (inner_width + allowance.right - allowance.left)) / 2;
    const long y = work.top + ((work.bottom - work.top) - (inner_height - allowance.top)) / 2;
    EXPECT_EQ(placement.rcNormalPosition.left + work.left, x);
    EXPECT_EQ(placement.rcNormalPosition.top + work.top, y);

    // The maximised state settles before the restore, so that no late news of it undoes it.
    EXPECT_TRUE(wait_until_steady([&] { return IsZoomed(hwnd) != FALSE; }));
    ShowWindow(hwnd, SW_RESTORE);
    const PhysicalSize restored{static_cast<std::uint32_t>(inner_width),
                                static_cast<std::uint32_t>(inner_height)};
    EXPECT_TRUE(wait_until_steady(
        [&] { return !window->is_maximized() && window->inner_size() == restored; }));
    EXPECT_EQ(window->inner_size(), restored);
    EXPECT_FALSE(window->is_maximized());
}

TEST_F(NativeWindowTest, ShowsTheEntrysTitleStylesAndIcon) {
    window::Image icon;
    icon.width = icon.height = 16;
    // 16 * 16 pixels of four bytes are 1024 bytes, the size that matches the stated width and
    // height.
    icon.rgba.assign(16 * 16 * 4, 200);
    auto window = create(icon);
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    EXPECT_EQ(window->title(), "Fendrel test");
    EXPECT_EQ(window->label(), "test");
    // WM_GETICON returns the icon set on the window or 0, so the pair of checks shows that the
    // image is set as the small icon and not as the big one.
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD frame =
        WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_SIZEBOX | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Only the bits of this frame are compared; the window may carry further styles.
    EXPECT_EQ(style & frame, frame);
    EXPECT_TRUE(window->is_visible());
    EXPECT_TRUE(window->is_closable());
    EXPECT_TRUE(window->is_resizable());
    EXPECT_TRUE(window->is_decorated());
    // The close command is enabled.
    const UINT close_state = GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
    // For a command that is not in the menu, GetMenuState returns a value with all bits set, so
    // this check also fails when there is no close command.
    EXPECT_EQ(close_state & MF_GRAYED, 0U);
}

TEST_F(NativeWindowTest, AWindowThatIsNotClosableGreysItsCloseCommand) {
    config.closable = false;
    auto window = create();
    ASSERT_TRUE(window);
    const UINT state = GetMenuState(GetSystemMenu(window->hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND);
    EXPECT_NE(state & MF_GRAYED, 0U);
}

TEST_F(NativeWindowTest, TheMinimumTrackSizeKeepsTheMinimumClientArea) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    MINMAXINFO info{};
    // An arbitrary size that the window has no reason to write itself: finding it again afterwards
    // shows that the field was left alone.
    info.ptMaxTrackSize = {12345, 12345};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const double scale = window->scale_factor();
    RECT frame{};
    // Adjusting an empty rectangle leaves just the frame, with negative left and top. With side
    // borders of 8 and a scale of 1.25, the minimum width is 400 + 16 = 416.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    EXPECT_EQ(info.ptMinTrackSize.x, round_away(320 * scale) + frame.right - frame.left);
    EXPECT_EQ(info.ptMinTrackSize.y, round_away(200 * scale) + frame.bottom - frame.top);
    EXPECT_EQ(info.ptMaxTrackSize.x, 12345);  // no maximum: left to the system

    // Dragged smaller than that, the window stops at the minimum.
    SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    EXPECT_GE(window->inner_size().width, static_cast<std::uint32_t>(round_away(320 * scale)));
}

TEST_F(NativeWindowTest, AClosePreventedByTheApplicationKeepsTheWindow) {
    auto window = create();
    ASSERT_TRUE(window);
    // Set after creation and before the message, as the sink is asked while WM_CLOSE is being
    // handled. The window must then survive with one request reported and no destruction.
    sink.allow_close = false;
    SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window->hwnd()));
    EXPECT_EQ(sink.all<CloseRequested>().size(), 1U);
    EXPECT_TRUE(sink.all<Destroyed>().empty());
}

TEST_F(NativeWindowTest, ACloseRequestDestroysTheWindowAndReportsIt) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    // Drops the events of creation, so that the first one recorded is the close request. Others
    // may lie between it and the destruction, which has to come last.
    sink.events.clear();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    ASSERT_GE(sink.events.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<CloseRequested>(sink.events.front()));
    EXPECT_TRUE(std::holds_alternative<Destroyed>(sink.events.back()));
    // The test still holds the object, so it can outlive its system window; the handle must be
    // cleared by then.
    EXPECT_EQ(window->hwnd(), nullptr);
}

TEST_F(NativeWindowTest, TheWindowMayBeReleasedWhileItIsBeingDestroyed) {
    // The application drops its last reference when it hears of the destruction.
    struct DroppingSink final : WindowEventSink {
        std::shared_ptr<NativeWindow> held;
        bool on_window_event(const std::string&, const WindowEvent& event) override {
            if (std::holds_alternative<Destroyed>(event)) {
                // This runs inside the window's own event report. The object has to stay alive
                // until its handling of the message is finished, even though the sink has just let
                // go of it.
                held.reset();
            }
            return true;
        }
    } dropping;
    WindowServices services;
    services.events = &dropping;
    services.theme_sources = theme;
    auto window = NativeWindow::create(config, std::nullopt, services);
    ASSERT_TRUE(window);
    const HWND hwnd = (*window)->hwnd();
    // Watches the object without keeping it alive.
    std::weak_ptr<NativeWindow> watch = *window;
    // Moved rather than copied: a reference left in this function would keep the object alive and
    // the final check could not pass.
    dropping.held = std::move(*window);
    pump();
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    // By the time DestroyWindow returns, nothing may hold the object any more, including whatever
    // kept it alive during the message.
    EXPECT_TRUE(watch.expired());
}

TEST_F(NativeWindowTest, ToggleMaximizeMaximisesAndRestores) {
    auto window = create();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->is_maximized());
    window->toggle_maximize();
    pump();
    EXPECT_TRUE(window->is_maximized());
    window->toggle_maximize();
    pump();
    EXPECT_FALSE(window->is_maximized());
}

TEST_F(NativeWindowTest, FullscreenCoversTheMonitorAndReturnsToThePreviousPlacement) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    // Taken before the switch, so that the restored rectangle and the show state can be compared
    // after leaving fullscreen.
    const WINDOWPLACEMENT before = placement_of(hwnd);

    window->set_fullscreen(true);
    pump();
    EXPECT_TRUE(window->is_fullscreen());
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Compared with the whole monitor and not its work area, so the window has to cover a taskbar
    // as well.
    EXPECT_TRUE(EqualRect(&rect, &monitor.rcMonitor));

    window->set_fullscreen(false);
    pump();
    EXPECT_FALSE(window->is_fullscreen());
    // WS_CAPTION is made of two bits, so the result is compared with the full mask; a non-zero
    // test would accept a bare border.
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    const WINDOWPLACEMENT after = placement_of(hwnd);
    EXPECT_TRUE(EqualRect(&before.rcNormalPosition, &after.rcNormalPosition));
    EXPECT_EQ(before.showCmd, after.showCmd);
}

TEST_F(NativeWindowTest, AWindowOnASystemWithoutDarkModeIsLight) {
    os_version = {6, 1, 7601};
    // The user's setting asks for dark, which leaves the old system version as the reason for a
    // light window.
    theme->light_value = 0;
    auto window = create();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->theme(), Theme::light);
}

TEST_F(NativeWindowTest, TheCaptionFollowsTheUsersThemeAndItsChanges) {
    // Static, so the import is redirected once per process even if the test is repeated. It is not
    // put back: windows opened later write their caption attribute to the recorder too.
    static const bool observed = test_hooks::redirect_import(
        "DwmSetWindowAttribute", reinterpret_cast<void*>(&record_window_attribute));
    ASSERT_TRUE(observed);
    written_dark_caption.reset();
    os_version = kWindows10;
    theme->light_value = 0;
    auto window = create();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->theme(), Theme::dark);
    EXPECT_EQ(written_dark_caption, TRUE);
    ThemeRecordingWebviews webviews;
    // Made while the theme is dark. The list checked below holds only the light theme, so the web
    // view is told of changes and not of the theme it starts with.
    ASSERT_TRUE(window->create_webview(webviews));

    // The user switches to light: the window hears of it on the setting change.
    sink.events.clear();
    theme->light_value = 1;
    // Sent rather than posted, so the window has read the new value and told the web view and the
    // sink before the checks run.
    SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0,
                 reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_EQ(window->theme(), Theme::light);
    EXPECT_EQ(written_dark_caption, FALSE);
    EXPECT_EQ(webviews.made->themes, std::vector<Theme>{Theme::light});
    ASSERT_EQ(sink.all<ThemeChanged>().size(), 1U);
    EXPECT_EQ(sink.all<ThemeChanged>()[0].theme, Theme::light);

    // A setting change that leaves the theme as it is reports nothing.
    SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(sink.all<ThemeChanged>().size(), 1U);

    // Dark again, but high contrast keeps the caption light.
    theme->light_value = 0;
    // Both values change before one message is sent, so the window sees them together and never
    // has a reason to turn dark.
    theme->high_contrast = true;
    written_dark_caption.reset();
    SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(window->theme(), Theme::light);
    // The theme was light already, so the window may write FALSE again or nothing at all; only
    // TRUE would be wrong.
    EXPECT_NE(written_dark_caption, TRUE);
}

// A web view whose making takes a while: the user's theme switches after it has read the
// window's theme and before the window records it.
struct SlowThemeReadingWebviews final : WebviewFactory {
    std::shared_ptr<ThemeRecordingWebview> made = std::make_shared<ThemeRecordingWebview>();
    // Shared with the window under test, so the switch made in create() is what the window reads
    // when the message reaches it.
    std::shared_ptr<FakeThemeSources> sources;
    std::optional<Theme> configured_with;
    // Plays the race in a fixed order on one thread: it reads the light theme, switches the
    // setting to dark, and sends the change, which the window handles before SendMessageW returns.
    // At that moment the window has no web view to tell, as this one is only returned afterwards.
    base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest& request) override {
        const auto host = request.host.lock();
        configured_with = host->theme();
        sources->light_value = 0;
        SendMessageW(static_cast<HWND>(host->native_handle()), WM_SETTINGCHANGE, 0,
                     reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
        return made;
    }
};

TEST_F(NativeWindowTest, AThemeSwitchWhileTheWebViewIsMadeReachesThePage) {
    os_version = kWindows10;
    auto window = create();
    ASSERT_TRUE(window);
    SlowThemeReadingWebviews webviews;
    webviews.sources = theme;
    ASSERT_TRUE(window->create_webview(webviews));
    EXPECT_EQ(webviews.configured_with, Theme::light);
    EXPECT_EQ(window->theme(), Theme::dark);
    // Exactly one notice: the window has to make up for the change it could not pass on during the
    // creation, without repeating it.
    EXPECT_EQ(webviews.made->themes, std::vector<Theme>{Theme::dark});
}

TEST_F(NativeWindowTest, APreferredThemeIsKeptWhateverTheUserChooses) {
    os_version = kWindows10;
    config.theme = window::WindowTheme::dark;
    // The user's choice contradicts the preferred theme, so following it would give light at
    // creation or at the setting change.
    theme->light_value = 1;
    auto window = create();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->theme(), Theme::dark);
    SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, 0);
    // The sink is not cleared after creation, so this covers events from opening the window as
    // well.
    EXPECT_TRUE(sink.all<ThemeChanged>().empty());
}

TEST_F(NativeWindowTest, ReportsSizeAndPositionChanges) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    sink.events.clear();
    SetWindowPos(hwnd, nullptr, 40, 50, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    const auto moves = sink.all<Moved>();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().position, (PhysicalPosition{40, 50}));
    const auto sizes = sink.all<Resized>();
    ASSERT_FALSE(sizes.empty());
    // A resize report carries the client area, while the 700 x 500 given above is the outer size
    // with the frame.
    EXPECT_EQ(sizes.back().size, window->inner_size());
    EXPECT_EQ(window->outer_size(), (PhysicalSize{700, 500}));
    EXPECT_EQ(window->outer_position(), (PhysicalPosition{40, 50}));

    // Only a real move is reported.
    sink.events.clear();
    // Same position with a new size. Both are changed through one call, so a window that reported
    // a move for each such call would be caught here.
    SetWindowPos(hwnd, nullptr, 40, 50, 720, 520, SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    EXPECT_TRUE(sink.all<Moved>().empty());
}

TEST_F(NativeWindowTest, ReportsEachFocusChangeOnceAndFocusPassedToAChildAsNone) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    const HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    // The focus messages name the other window in their first parameter: the one gaining the focus
    // for WM_KILLFOCUS, the one losing it for WM_SETFOCUS. Null, as in the plain calls below,
    // means a window of another program.
    const auto to = [](HWND gaining) { return reinterpret_cast<WPARAM>(gaining); };
    // Whatever creation left, the window is first made to lose the focus to another program.
    SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
    sink.events.clear();
    SendMessageW(hwnd, WM_SETFOCUS, 0, 0);
    SendMessageW(hwnd, WM_SETFOCUS, 0, 0);           // no change
    SendMessageW(hwnd, WM_KILLFOCUS, to(child), 0);  // still inside the window
    SendMessageW(hwnd, WM_SETFOCUS, to(child), 0);   // back from its child: no change
    SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);          // to another program
    SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);          // no change
    window->report(Focused{});                       // the web view's own focus
    // The three come from the first focus message, the loss to another program and the web view's
    // report, which counts as a change because the window was unfocused by then. The other four
    // messages must leave no event.
    ASSERT_EQ(sink.events.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<Focused>(sink.events[0]));
    EXPECT_TRUE(std::holds_alternative<Unfocused>(sink.events[1]));
    EXPECT_TRUE(std::holds_alternative<Focused>(sink.events[2]));
    DestroyWindow(child);
}

TEST_F(NativeWindowTest, ADpiChangeKeepsTheLogicalSizeOfARestoredWindow) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    const double old_scale = window->scale_factor();
    // Picks a DPI that differs from the current one, as an equal one would count as no change: 144
    // normally, or 96 when the scale is already 1.5.
    const UINT new_dpi = old_scale == 1.5 ? 96 : 144;
    const double new_scale = new_dpi / 96.0;
    const PhysicalSize before = window->inner_size();
    RECT suggested{};
    GetWindowRect(hwnd, &suggested);
    sink.events.clear();
    // Both halves of the first parameter carry the DPI, for the two axes. The suggested rectangle
    // is the window's present one.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_DOUBLE_EQ(window->scale_factor(), new_scale);
    const auto changes = sink.all<ScaleFactorChanged>();
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_DOUBLE_EQ(changes[0].scale_factor, new_scale);
    // The expected size depends on the user's setting for showing window contents while dragging.
    // With it on, the client width is rescaled, from 640 at a scale of 1 to 960 at 1.5; with it
    // off, the reported size is the old one.
    BOOL drag_full = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &drag_full, 0);
    if (drag_full) {
        EXPECT_EQ(changes[0].inner_size.width,
                  static_cast<std::uint32_t>(round_away(before.width / old_scale * new_scale)));
    } else {
        EXPECT_EQ(changes[0].inner_size, before);
    }

    // The same DPI again changes nothing.
    sink.events.clear();
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_TRUE(sink.all<ScaleFactorChanged>().empty());
}

TEST(PlacementMonitorTest, AMonitorThatCannotBeDescribedIsNone) {
    // Not a 0 x 0 work area to fit the window into, but no monitor at all.
    EXPECT_FALSE(placement_monitor(nullptr));
    EXPECT_FALSE(
        placement_monitor(reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x5eed))));
    // The primary monitor is the counterexample: a function that found no monitor for any handle
    // would fail here.
    const auto primary = placement_monitor(primary_monitor());
    ASSERT_TRUE(primary);
    EXPECT_GT(primary->work_area.size.width, 0u);
}

TEST(WindowTableTest, ALabelCanBeUsedOnce) {
    make_process_dpi_aware();
    window::WindowConfig config;
    config.label = "twice";
    config.window_classname = "Fendrel Test Window";
    config.visible = false;
    // Two windows with one label can both exist; it is the table that refuses the second. They are
    // invisible and get default services, as no events are looked at.
    auto first = NativeWindow::create(config, std::nullopt, {});
    auto second = NativeWindow::create(config, std::nullopt, {});
    ASSERT_TRUE(first && second);
    WindowTable table;
    EXPECT_TRUE(table.add(*first));
    EXPECT_FALSE(table.add(*second));
    EXPECT_EQ(table.windows().size(), 1U);
    // The refused window must not have replaced the first under their common label.
    EXPECT_EQ(table.find_window("twice"), *first);
    EXPECT_EQ(table.remove("twice"), *first);
    EXPECT_TRUE(table.empty());
}

// A drag carrying files in the shell's file-list format. It lives on the stack: COM interfaces
// have no virtual destructor, and this object is never deleted through one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileListData final : public IDataObject {
  public:
    explicit FileListData(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    // Hands out the pointer without counting a reference, as the object's life is that of the test
    // function and does not depend on a count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed. Release never reports 0, so a caller has no sign that the object is
    // gone, and nothing here deletes it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Builds one memory block: the DROPFILES header, then the paths, each with its terminator,
    // then one more terminator to end the list. The paths a and bc become six wide characters, 12
    // bytes behind the header. A format that QueryGetData refuses is refused here too, with the
    // medium left untouched.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) {
            return DV_E_FORMATETC;
        }
        std::wstring list;
        for (const auto& path : paths_) {
            list += path;
            list += L'\0';
        }
        list += L'\0';
        const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        // GHND gives zeroed, movable memory: header fields not set below stay 0, and the block
        // must be locked to get a pointer.
        HGLOBAL memory = GlobalAlloc(GHND, size);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        // The offset from the start of the block to the first path, which follows the header
        // directly.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), list.data(),
                    list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no object named here, whoever receives the medium owns the memory and frees it by
        // releasing the medium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // The medium field is a set of flags, so a caller that also accepts other media is still
        // served.
        return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  private:
    std::vector<std::wstring> paths_;
};
#pragma GCC diagnostic pop

TEST_F(NativeWindowTest, FilesDraggedOverTheWindowAreReportedWithClientPositions) {
    auto window = create();
    ASSERT_TRUE(window);
    const HWND hwnd = window->hwnd();
    std::vector<WindowEvent> reports;
    // The target is called directly, without a drag running in OLE, so the test decides the order
    // of the calls and their positions.
    auto target = platform::win32::make_com_object<FileDropTarget>(
        hwnd, [&](const WindowEvent& event) { reports.push_back(event); });
    FileListData data(
        {L"C:\\records\\baptisms 1901.pdf", L"C:\\records\\Taufbuch M\u00fcller.txt"});
    POINT origin{0, 0};
    // Drop targets receive screen coordinates. Starting from the client area's origin makes the
    // expected client positions 10, 20 and 11, 21, wherever the window was placed.
    ClientToScreen(hwnd, &origin);
    const POINTL at{origin.x + 10, origin.y + 20};
    // The source offers copy and move; the target has to narrow this to copy alone.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;

    target->DragEnter(&data, MK_LBUTTON, at, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    target->DragOver(MK_LBUTTON, {at.x + 1, at.y + 1}, &effect);
    target->Drop(&data, 0, at, &effect);
    target->DragLeave();

    ASSERT_EQ(reports.size(), 4U);
    const auto& entered = std::get<DragEntered>(reports[0]);
    ASSERT_EQ(entered.paths.size(), 2U);
    EXPECT_EQ(entered.paths[0].text, "C:\\records\\baptisms 1901.pdf");
    // Wide names reach the page as UTF-8.
    EXPECT_EQ(entered.paths[1].text, "C:\\records\\Taufbuch M\xC3\xBCller.txt");
    EXPECT_EQ(entered.position, (PhysicalPosition{10, 20}));
    EXPECT_EQ(std::get<DragMoved>(reports[1]).position, (PhysicalPosition{11, 21}));
    // std::get throws when the event is of another kind, so a wrong order of reports fails the
    // test here.
    EXPECT_EQ(std::get<DragDropped>(reports[2]).paths.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<DragLeft>(reports[3]));
}

TEST_F(NativeWindowTest, TheWindowAcceptsDroppedFilesThroughOle) {
    auto window = create();
    ASSERT_TRUE(window);
    // The window registered its drop target: registering another one is refused.
    auto other =
        platform::win32::make_com_object<FileDropTarget>(window->hwnd(), [](const WindowEvent&) {});
    // OLE allows one drop target per window, so the refusal proves that creation registered one;
    // without it, this call would succeed.
    EXPECT_EQ(RegisterDragDrop(window->hwnd(), other.Get()), DRAGDROP_E_ALREADYREGISTERED);
}

}  // namespace
}  // namespace fendrel::window::win32
