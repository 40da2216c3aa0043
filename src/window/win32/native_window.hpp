#pragma once

#include <ole2.h>
#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/callback_owner.hpp"
#include "base/error.hpp"
#include "platform/win32/unique_handle.hpp"
#include "platform/win32/window_owners.hpp"
#include "window/image.hpp"
#include "window/min_max_size.hpp"
#include "window/os_version.hpp"
#include "window/theme_choice.hpp"
#include "window/webview_factory.hpp"
#include "window/window_config.hpp"
#include "window/window_events.hpp"
#include "window/window_flags.hpp"
#include "window/window_interface.hpp"

// A top-level window made from a window entry: its class and styles, placement, DPI, theme,
// size limits, fullscreen and the reports it makes while it lives. Main thread only: every caller
// (the window procedure, the application, the bridge's window module) runs there, so nothing
// here locks.
namespace fendrel::window::win32 {

// What a window needs from the application.
struct WindowServices {
    // The application's side of the window's reports; must outlive the window.
    WindowEventSink* events = nullptr;
    std::shared_ptr<const ThemeSources> theme_sources;
    OsVersion os_version;
    // Ends the run with an internal fault found while handling a message.
    std::function<void(base::Error)> raise_fatal;
};

class NativeWindow final : public Window,
                           public WebviewHost,
                           public base::CallbackOwner<NativeWindow> {
    struct Private {};

  public:
    // Creates the native window, shows it as the entry asks and forces a first paint. The web
    // view comes separately (create_webview), once the window is known under its label.
    static base::Result<std::shared_ptr<NativeWindow>> create(
        const window::WindowConfig& config, const std::optional<window::Image>& icon,
        WindowServices services);

    NativeWindow(Private, const window::WindowConfig& config, WindowServices services);
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow() override;

    base::Result<void> create_webview(WebviewFactory& factory);

    HWND hwnd() const;
    std::shared_ptr<HostedWebview> webview() const;

    // Destroys the native window (and with it the web view's host window).
    void destroy();
    // Hides the window, as the run's end does for every window still open.
    void hide();
    void set_maximized(bool maximized);

    // Window and WebviewHost.
    std::string label() const override;
    Theme theme() const override;

    // Window (native_window_queries.cpp).
    std::string title() const override;
    double scale_factor() const override;
    PhysicalPosition inner_position() const override;
    PhysicalPosition outer_position() const override;
    PhysicalSize inner_size() const override;
    PhysicalSize outer_size() const override;
    bool is_fullscreen() const override;
    bool is_minimized() const override;
    bool is_maximized() const override;
    bool is_focused() const override;
    bool is_decorated() const override;
    bool is_resizable() const override;
    bool is_maximizable() const override;
    bool is_minimizable() const override;
    bool is_closable() const override;
    bool is_visible() const override;
    bool is_enabled() const override;
    bool is_always_on_top() const override;
    std::optional<Monitor> current_monitor() const override;
    std::optional<Monitor> primary_monitor() const override;
    std::optional<Monitor> monitor_from_point(double x, double y) const override;
    std::vector<Monitor> available_monitors() const override;
    PhysicalPosition cursor_position() const override;
    void toggle_maximize() override;

    // WebviewHost.
    NativeWindowHandle native_handle() const override;
    void set_fullscreen(bool fullscreen) override;
    void report(const WindowEvent& event) override;

  private:
    base::Result<void> create_native(const std::optional<window::Image>& icon);

    // The window procedure (native_window_procedure.cpp).
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool on_nccreate(HWND hwnd);
    void on_create();
    void on_size(WPARAM kind, LPARAM size);
    void on_window_pos_changed(const WINDOWPOS& position);
    void on_setting_change();
    bool on_erase_background(HDC dc);
    bool on_close();
    void on_destroy();
    void on_nc_destroy();
    Theme evaluate_theme() const;

    // Size limits and DPI changes (native_window_dpi.cpp).
    void on_get_min_max_info(MINMAXINFO& info);
    void on_dpi_changed(UINT dpi, const RECT& suggested);

    // Changes the wanted flags and applies the differences now, or with the posted message
    // (native_window_flags.cpp).
    void update_flags(const std::function<void(WindowFlags&)>& change);
    void update_flags_later(const std::function<void(WindowFlags&)>& change);
    void apply_flags();
    bool has_flag(WindowFlag flag) const;

    // native_window_fullscreen.cpp
    void enter_fullscreen();
    void leave_fullscreen();

    // The live window's rectangles; a failure is an internal fault.
    RECT client_rect() const;
    RECT window_rect() const;

    const window::WindowConfig config_;
    const WindowServices services_;
    const std::string label_;
    const UINT apply_flags_message_;
    const SizeLimits limits_;
    const std::optional<Theme> preferred_theme_;
    const std::optional<window::Color> background_;

    double scale_factor_ = 1.0;
    WindowFlags flags_;    // what the window is to be
    WindowFlags applied_;  // what has been done natively
    Theme theme_ = Theme::light;
    // The theme changed while the web view was being made, after it may have read it.
    bool theme_changed_while_creating_ = false;
    // Whether pages were last told the window has the focus.
    bool focused_ = false;
    std::optional<PhysicalPosition> last_position_;
    std::optional<WINDOWPLACEMENT> before_fullscreen_;

    platform::win32::UniqueWindow hwnd_;
    platform::win32::UniqueIcon small_icon_;
    std::optional<window::Image> pending_icon_;
    Microsoft::WRL::ComPtr<IDropTarget> drop_target_;
    platform::win32::DropRegistration drop_registration_;
    std::optional<base::Error> creation_error_;
    std::shared_ptr<HostedWebview> webview_;
    // Keeps the object alive from WM_DESTROY until the native window is gone.
    std::shared_ptr<NativeWindow> self_until_gone_;
};

}  // namespace fendrel::window::win32
