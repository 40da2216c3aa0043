#include "window/dpi_change.hpp"
#include "window/min_max_size.hpp"
#include "window/placement.hpp"
#include "window/win32/native_window.hpp"
#include "window/win32/system_info.hpp"

// The window's size at its DPI: the limits the system asks for while the user resizes, and the
// new rectangle when the window moves to a monitor of another DPI.
namespace fendrel::window::win32 {

void NativeWindow::on_get_min_max_info(MINMAXINFO& info) {
    const HWND hwnd = hwnd_.get();
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (!config_.decorations) {
        style &= ~static_cast<DWORD>(WS_CAPTION | WS_SIZEBOX);
    }
    const FrameInsets insets =
        frame_insets(frame_for_dpi(style, ex_style, window_dpi(hwnd)).value_or(Edges{}));
    if (auto min = min_track_size(
            limits_, scale_factor_,
            {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}, insets)) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            *min = fit_to_work_area(*min, {static_cast<std::uint32_t>(work.right - work.left),
                                           static_cast<std::uint32_t>(work.bottom - work.top)});
        }
        info.ptMinTrackSize = {min->width, min->height};
    }
    if (const auto max = max_track_size(
            limits_, scale_factor_,
            {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)}, insets)) {
        info.ptMaxTrackSize = {max->width, max->height};
    }
}

void NativeWindow::on_dpi_changed(UINT dpi, const RECT& suggested) {
    const HWND hwnd = hwnd_.get();
    const RECT client = client_rect();
    BOOL drag_full = FALSE;
    const bool drag_known =
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &drag_full, 0) != FALSE;
    DpiChangeInput input;
    input.old_scale_factor = scale_factor_;
    input.maximized = flags_.has(WindowFlag::maximized);
    input.fullscreen = flags_.has(WindowFlag::fullscreen);
    input.new_dpi = dpi;
    input.client_size = {static_cast<std::uint32_t>(client.right - client.left),
                         static_cast<std::uint32_t>(client.bottom - client.top)};
    if (drag_known) {
        input.drag_full_windows = drag_full != FALSE;
    }
    const auto change = plan_dpi_change(input);
    if (!change) {
        return;
    }
    scale_factor_ = change->scale_factor;
    report(ScaleFactorChanged{change->scale_factor, change->inner_size});

    RECT target = suggested;
    if (!is_windows_11_or_later(services_.os_version)) {
        const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        const auto ex_style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
        const FrameInsets insets =
            frame_insets(frame_for_dpi(style, ex_style, dpi).value_or(Edges{}));
        POINT cursor{};
        GetCursorPos(&cursor);
        DpiRectInput rect_input;
        rect_input.suggested = edges_of(suggested);
        rect_input.new_outer_size = outer_size_for(change->inner_size, insets);
        rect_input.window = edges_of(window_rect());
        rect_input.user_dragging =
            (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 &&
            SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCAPTION;
        rect_input.cursor_x = cursor.x;
        const Edges moved = dpi_changed_rect(rect_input);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        target = rect_of(step_onto_monitor(moved, edges_of(info.rcMonitor), [](const Edges& r) {
            MONITORINFO of{};
            of.cbSize = sizeof of;
            const RECT rect = rect_of(r);
            GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &of);
            return edges_of(of.rcMonitor);
        }));
    }
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace fendrel::window::win32
