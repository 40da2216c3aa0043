#include "window/win32/native_window.hpp"
#include "window/window_flags.hpp"

// The flag executor: the window's wanted flags (visible, maximised, always on top, ...) turned
// into the native calls that make the window so.
namespace fendrel::window::win32 {

// The portable flag logic states the Windows values itself; they must be the headers' values.
static_assert(style_bits::popup == WS_POPUP && style_bits::child == WS_CHILD &&
              style_bits::minimize == WS_MINIMIZE && style_bits::visible == WS_VISIBLE &&
              style_bits::clip_siblings == WS_CLIPSIBLINGS && style_bits::maximize == WS_MAXIMIZE &&
              style_bits::caption == WS_CAPTION && style_bits::system_menu == WS_SYSMENU &&
              style_bits::size_box == WS_SIZEBOX && style_bits::minimize_box == WS_MINIMIZEBOX &&
              style_bits::maximize_box == WS_MAXIMIZEBOX);
static_assert(ex_style_bits::topmost == WS_EX_TOPMOST &&
              ex_style_bits::accept_files == WS_EX_ACCEPTFILES &&
              ex_style_bits::transparent == WS_EX_TRANSPARENT &&
              ex_style_bits::window_edge == WS_EX_WINDOWEDGE &&
              ex_style_bits::app_window == WS_EX_APPWINDOW &&
              ex_style_bits::layered == WS_EX_LAYERED &&
              ex_style_bits::layout_rtl == WS_EX_LAYOUTRTL &&
              ex_style_bits::no_activate == WS_EX_NOACTIVATE);

namespace {

int show_command(ShowCommand command) {
    switch (command) {
        case ShowCommand::show_maximized:
            return SW_SHOWMAXIMIZED;
        case ShowCommand::restore:
            return SW_RESTORE;
        case ShowCommand::minimize:
            return SW_MINIMIZE;
        case ShowCommand::hide:
            return SW_HIDE;
        case ShowCommand::show:
            return SW_SHOW;
        case ShowCommand::show_no_activate:
            return SW_SHOWNOACTIVATE;
    }
    return SW_SHOW;
}

HWND z_order_handle(ZOrder order) {
    switch (order) {
        case ZOrder::top_most:
            return HWND_TOPMOST;
        case ZOrder::bottom:
            return HWND_BOTTOM;
        case ZOrder::normal:
            return HWND_NOTOPMOST;
    }
    return HWND_NOTOPMOST;
}

}  // namespace

void NativeWindow::update_flags(const std::function<void(WindowFlags&)>& change) {
    change(flags_);
    apply_flags();
}

void NativeWindow::update_flags_later(const std::function<void(WindowFlags&)>& change) {
    change(flags_);
    PostMessageW(hwnd_.get(), apply_flags_message_, 0, 0);
}

void NativeWindow::apply_flags() {
    const HWND hwnd = hwnd_.get();
    if (hwnd == nullptr) {
        return;
    }
    const FlagChangePlan plan = plan_flag_changes(applied_, flags_);
    applied_ = flags_;
    // The native calls send messages back to this window, which may change its state meanwhile.
    if (plan.z_order) {
        SetWindowPos(hwnd, z_order_handle(*plan.z_order), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (plan.maximize_show) {
        ShowWindow(hwnd, show_command(*plan.maximize_show));
    }
    if (plan.minimize_show) {
        ShowWindow(hwnd, show_command(*plan.minimize_show));
    }
    if (plan.close_enabled) {
        if (const HMENU menu = GetSystemMenu(hwnd, FALSE)) {
            EnableMenuItem(menu, SC_CLOSE,
                           MF_BYCOMMAND | (*plan.close_enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
    if (plan.hide) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if (plan.styles) {
        if (plan.write_styles) {
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(plan.styles->style));
            SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(plan.styles->ex_style));
        }
        UINT flags = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
        if (!plan.activate_on_frame_change) {
            flags |= SWP_NOACTIVATE;
        }
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
    }
    if (plan.show) {
        ShowWindow(hwnd, show_command(*plan.show));
    }
}

void NativeWindow::set_maximized(bool maximized) {
    update_flags([maximized](WindowFlags& flags) { flags.set(WindowFlag::maximized, maximized); });
}

void NativeWindow::toggle_maximize() {
    set_maximized(!is_maximized());
}

bool NativeWindow::has_flag(WindowFlag flag) const {
    return flags_.has(flag);
}

}  // namespace fendrel::window::win32
