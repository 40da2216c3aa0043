#include <algorithm>
#include <cmath>

#include "platform/win32/system_error.hpp"
#include "window/win32/native_window.hpp"
#include "window/win32/system_info.hpp"

// What the shell and pages read of the window: its label, title, theme, scale, rectangles, flags
// and monitors.
namespace fendrel::window::win32 {

HWND NativeWindow::hwnd() const {
    return hwnd_.get();
}

std::shared_ptr<HostedWebview> NativeWindow::webview() const {
    return webview_;
}

std::string NativeWindow::label() const {
    return label_;
}

Theme NativeWindow::theme() const {
    return theme_;
}

std::string NativeWindow::title() const {
    const HWND hwnd = hwnd_.get();
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return platform::win32::to_utf8(text);
}

double NativeWindow::scale_factor() const {
    return scale_factor_;
}

PhysicalPosition NativeWindow::inner_position() const {
    POINT origin{0, 0};
    ClientToScreen(hwnd_.get(), &origin);
    return {static_cast<std::int32_t>(origin.x), static_cast<std::int32_t>(origin.y)};
}

PhysicalPosition NativeWindow::outer_position() const {
    const RECT rect = window_rect();
    return {static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top)};
}

PhysicalSize NativeWindow::inner_size() const {
    return physical_rect_of(client_rect()).size;
}

PhysicalSize NativeWindow::outer_size() const {
    return physical_rect_of(window_rect()).size;
}

bool NativeWindow::is_fullscreen() const {
    return has_flag(WindowFlag::fullscreen);
}
bool NativeWindow::is_minimized() const {
    return IsIconic(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_maximized() const {
    return IsZoomed(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_focused() const {
    return GetActiveWindow() == hwnd_.get();
}
bool NativeWindow::is_decorated() const {
    return has_flag(WindowFlag::decorations);
}
bool NativeWindow::is_resizable() const {
    return has_flag(WindowFlag::resizable);
}
bool NativeWindow::is_maximizable() const {
    return has_flag(WindowFlag::maximizable);
}
bool NativeWindow::is_minimizable() const {
    return has_flag(WindowFlag::minimizable);
}
bool NativeWindow::is_closable() const {
    return has_flag(WindowFlag::closable);
}
bool NativeWindow::is_visible() const {
    return IsWindowVisible(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_enabled() const {
    return IsWindowEnabled(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_always_on_top() const {
    return has_flag(WindowFlag::always_on_top);
}

std::optional<Monitor> NativeWindow::current_monitor() const {
    return describe_monitor(MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTONEAREST));
}

std::optional<Monitor> NativeWindow::primary_monitor() const {
    return describe_monitor(win32::primary_monitor());
}

std::optional<Monitor> NativeWindow::monitor_from_point(double x, double y) const {
    const POINT point{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    return describe_monitor(MonitorFromPoint(point, MONITOR_DEFAULTTONULL));
}

std::vector<Monitor> NativeWindow::available_monitors() const {
    std::vector<Monitor> monitors;
    for (HMONITOR monitor : all_monitors()) {
        if (auto described = describe_monitor(monitor)) {
            monitors.push_back(std::move(*described));
        }
    }
    return monitors;
}

PhysicalPosition NativeWindow::cursor_position() const {
    POINT point{};
    GetCursorPos(&point);
    return {static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
}

NativeWindowHandle NativeWindow::native_handle() const {
    return hwnd_.get();
}

}  // namespace fendrel::window::win32
