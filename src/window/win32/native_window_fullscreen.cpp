#include <utility>

#include "window/win32/native_window.hpp"

// Fullscreen: the window covers its monitor, and comes back to the placement it had before.
namespace fendrel::window::win32 {

void NativeWindow::set_fullscreen(bool fullscreen) {
    if (hwnd_.get() == nullptr || has_flag(WindowFlag::fullscreen) == fullscreen) {
        return;
    }
    if (fullscreen) {
        enter_fullscreen();
    } else {
        leave_fullscreen();
    }
}

void NativeWindow::enter_fullscreen() {
    const HWND hwnd = hwnd_.get();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(hwnd, &placement)) {
        before_fullscreen_ = placement;
    }
    update_flags([](WindowFlags& flags) { flags.set(WindowFlag::fullscreen); });
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& r = info.rcMonitor;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
}

void NativeWindow::leave_fullscreen() {
    const HWND hwnd = hwnd_.get();
    const std::optional<WINDOWPLACEMENT> placement =
        std::exchange(before_fullscreen_, std::nullopt);
    update_flags([](WindowFlags& flags) { flags.clear(WindowFlag::fullscreen); });
    if (placement) {
        // A window that was maximised stays so while fullscreen; the system would then keep the
        // monitor's rectangle for it. Unmarked, it is maximised anew, to its framed rectangle.
        if (placement->showCmd == SW_SHOWMAXIMIZED && IsZoomed(hwnd)) {
            SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZE);
        }
        SetWindowPlacement(hwnd, &*placement);
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

}  // namespace fendrel::window::win32
