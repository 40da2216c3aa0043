/*
 * Runs one top-level Win32 window from creation to teardown. create builds the object, and
 * create_native registers the class, works out the placement and passes the object to
 * CreateWindowExW. WM_NCCREATE ties object and handle together; after that procedure finds the
 * object for each message and handle passes it to an on_ method. state_.flags holds what is wanted
 * and state_.applied what has been done, and apply_flags turns their difference into native calls.
 * Events leave through report to the application's sink. WM_DESTROY and then WM_NCDESTROY undo the
 * tie, with the object keeping itself alive between them.
 */
#include "window/win32/native_window.hpp"

#include <shobjidl.h>

#include <cmath>
#include <utility>
#include <variant>

#include "platform/win32/system_error.hpp"
#include "window/dpi_change.hpp"
#include "window/placement.hpp"
#include "window/win32/file_drop_target.hpp"
#include "window/win32/icon.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/system_theme.hpp"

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

constexpr const wchar_t* kDefaultClassName = L"Fendrel Window";
constexpr DWORD kExcludeFromCapture = 0x00000011;  // WDA_EXCLUDEFROMCAPTURE

// A missing entry stays empty instead of becoming light, so that evaluate_theme can tell "no
// preference" from a chosen theme.
std::optional<Theme> theme_of(const std::optional<window::WindowTheme>& theme) {
    if (!theme) {
        return std::nullopt;
    }
    return *theme == window::WindowTheme::dark ? Theme::dark : Theme::light;
}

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
            // HWND_NOTOPMOST takes the topmost state away again, which HWND_TOP would not do.
            return HWND_NOTOPMOST;
    }
    return HWND_NOTOPMOST;
}

base::Result<void> register_class(const std::wstring& name, WNDPROC procedure) {
    // No background brush is set, so the default WM_ERASEBKGND processing paints nothing; the fill
    // comes from on_erase_background.
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name.c_str();
    // A second window with the same class name finds the class registered already, which counts as
    // success. The error code has to be read straight after the failed call, before another API
    // call can replace it.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return std::unexpected(platform::win32::last_error("RegisterClassExW failed"));
    }
    return {};
}

// Presses and releases Alt, which lets a process that just started take the foreground.
void tap_alt_key() {
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_MENU;
    // Copied before the key-up flag is set, so that the pair is a press and a release of the same
    // key.
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void force_foreground(HWND hwnd) {
    // The synthetic key press is sent only after Windows has refused the plain request. The result
    // of the second attempt is ignored: the window then simply stays in the background.
    if (!SetForegroundWindow(hwnd)) {
        tap_alt_key();
        SetForegroundWindow(hwnd);
    }
}

// The monitors that can be described; one that cannot is no monitor at all.
std::vector<PlacementMonitor> placement_monitors(const std::vector<HMONITOR>& monitors) {
    std::vector<PlacementMonitor> result;
    result.reserve(monitors.size());
    for (HMONITOR monitor : monitors) {
        if (auto described = placement_monitor(monitor)) {
            result.push_back(*described);
        }
    }
    return result;
}

}  // namespace

NativeWindow::NativeWindow(Private, const window::WindowConfig& config, WindowServices services)
    : config_(config),
      services_(std::move(services)),
      label_(config.label),
      apply_flags_message_(RegisterWindowMessageW(L"Fendrel.ApplyWindowFlags")) {
    state_.limits = size_limits_of(config);
    state_.flags = flags_at_creation(config);
    // The native window is created with styles computed from these same flags, so both records
    // start equal and the first plan holds only what changed afterwards.
    state_.applied = state_.flags;
    state_.preferred_theme = theme_of(config.theme);
    state_.background = config.background_color;
}

// After a normal teardown on_nc_destroy has already released hwnd_ and nothing is left to do here.
// Otherwise the user data is cleared first, so that the messages DestroyWindow sends go to the
// default procedure and not to a half-destroyed object. The drop registration goes while the
// handle still names a window.
NativeWindow::~NativeWindow() {
    if (hwnd_) {
        // Destroyed while the window still exists (a failed start): it reports nothing more.
        SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
        drop_registration_.reset();
        hwnd_.reset();
    }
}

base::Result<std::shared_ptr<NativeWindow>> NativeWindow::create(
    const window::WindowConfig& config, const std::optional<window::Image>& icon,
    WindowServices services) {
    // A shared_ptr must own the object before create_native runs: procedure and on_nccreate rely
    // on weak_from_this, and without an owner the messages sent during creation would all fall
    // through to DefWindowProcW. On failure this is dropped and the destructor cleans up.
    auto window = std::make_shared<NativeWindow>(Private{}, config, std::move(services));
    if (auto created = window->create_native(icon); !created) {
        return std::unexpected(created.error());
    }
    return window;
}

base::Result<void> NativeWindow::create_native(const std::optional<window::Image>& icon) {
    const std::wstring class_name = config_.window_classname
                                        ? platform::win32::to_wide(*config_.window_classname)
                                        : kDefaultClassName;
    if (auto registered = register_class(class_name, &NativeWindow::procedure); !registered) {
        return registered;
    }

    // Placement: the primary monitor, or the one holding the entry's position.
    const std::vector<HMONITOR> monitors = all_monitors();
    // The indexes from monitor_containing refer to this filtered list, not to monitors, whose
    // entries may be more.
    const std::vector<PlacementMonitor> described = placement_monitors(monitors);
    std::optional<PlacementMonitor> chosen;
    // A position counts only when both coordinates are given; with just one, the primary monitor
    // is used. A full position that lies on no monitor leaves chosen empty.
    if (config_.x && config_.y) {
        if (const auto index = monitor_containing(described, {*config_.x, *config_.y})) {
            chosen = described[*index];
        }
    } else {
        chosen = placement_monitor(win32::primary_monitor());
    }
    // Adjusting an empty rectangle leaves just the frame: left and top become negative, right and
    // bottom positive, each by the thickness of the frame on that side.
    RECT frame{};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const InitialPlacement placement =
        initial_placement(config_, chosen, frame_allowance(edges_of(frame)));

    // The monitor the window goes to, and its top-left there.
    const auto primary = placement_monitor(win32::primary_monitor());
    // These defaults stand when there is no position or no monitor contains it: the primary
    // monitor's scale, or 1.0 if that monitor cannot be described, and a place picked by the
    // system.
    double scale = primary ? primary->scale_factor : 1.0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (placement.position) {
        if (const auto index = monitor_containing(described, *placement.position)) {
            scale = described[*index].scale_factor;
            const PhysicalPosition top_left = to_physical_position(*placement.position, scale);
            x = top_left.x;
            y = top_left.y;
        }
    }

    const WindowStyles styles = styles_for(state_.flags);
    const PhysicalSize inner = to_physical_size(placement.inner_size, scale);
    // LONG is signed, so the sizes are capped before the cast. A width of 3000000000 becomes
    // 2147483647, where a plain cast would give -1294967296.
    RECT outer{0, 0, static_cast<LONG>(std::min<std::uint32_t>(inner.width, INT32_MAX)),
               static_cast<LONG>(std::min<std::uint32_t>(inner.height, INT32_MAX))};
    // CreateWindowExW takes the outer size, so the client size is grown by the frame. An
    // undecorated window is left out, since its client area fills the whole window.
    if (config_.decorations && !AdjustWindowRectEx(&outer, styles.style, FALSE, styles.ex_style)) {
        return std::unexpected(platform::win32::last_error("AdjustWindowRectEx failed"));
    }

    // Set only around CreateWindowExW: WM_CREATE arrives inside that call, and on_create reads the
    // icon from here.
    pending_icon_ = icon;
    const std::wstring title = platform::win32::to_wide(config_.title);
    const HWND hwnd =
        CreateWindowExW(styles.ex_style, class_name.c_str(), title.c_str(), styles.style, x, y,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                        GetModuleHandleW(nullptr), this);
    pending_icon_.reset();
    if (hwnd == nullptr) {
        // Set when on_nccreate refused the window, which makes CreateWindowExW return null. The
        // stored error names the real cause, so it goes before the thread's last error.
        if (creation_error_) {
            return std::unexpected(*std::exchange(creation_error_, std::nullopt));
        }
        return std::unexpected(platform::win32::last_error("CreateWindowExW failed"));
    }

    // Fullscreen wins when the entry asks for both. When either call reaches apply_flags, the
    // visible and closable flags that on_create left for the posted message are carried out with
    // it, and the message later finds them done.
    if (config_.fullscreen) {
        set_fullscreen(true);
        force_foreground(hwnd);
    } else if (config_.maximized) {
        set_maximized(true);
    }
    // RDW_INTERNALPAINT brings a WM_PAINT even when no part of the window is invalid.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT);
    return {};
}

base::Result<void> NativeWindow::create_webview(WebviewFactory& factory) {
    // Cleared first, because on_setting_change also sets it for switches that came before this
    // call, and a view made from here on reads the current theme itself.
    state_.theme_changed_while_creating = false;
    // The request carries a weak reference, so the view's side does not keep the window alive
    // through it.
    auto created = factory.create(WebviewRequest{config_, weak_from_this()});
    if (!created) {
        return std::unexpected(created.error());
    }
    webview_ = std::move(*created);
    // The web view read the theme while it was configured; a switch between then and now
    // reaches it here.
    if (webview_ && std::exchange(state_.theme_changed_while_creating, false)) {
        webview_->on_theme_changed(state_.theme);
    }
    return {};
}

LRESULT CALLBACK NativeWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The first message that carries the creation parameter. The raw pointer is enough here
    // because create holds the owning reference throughout CreateWindowExW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<NativeWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // FALSE makes the system abandon the creation; create_native then picks up
        // creation_error_.
        if (!self->on_nccreate(hwnd)) {
            return FALSE;
        }
        // The default processing is still needed here, as it stores the window's title.
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the object let go of the window.
    std::shared_ptr<NativeWindow> keep = self != nullptr ? self->weak_from_this().lock() : nullptr;
    if (!keep) {
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return keep->handle(hwnd, message, wparam, lparam);
}

LRESULT NativeWindow::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The number is handed out at run time by RegisterWindowMessageW, so it cannot be a case
    // label.
    if (message == apply_flags_message_) {
        apply_flags();
        return 0;
    }
    switch (message) {
        case WM_CREATE:
            on_create();
            break;
        case WM_SIZE:
            on_size(wparam, lparam);
            return 0;
        case WM_WINDOWPOSCHANGED:
            on_window_pos_changed(*reinterpret_cast<const WINDOWPOS*>(lparam));
            break;  // the default processing sends WM_SIZE and WM_MOVE
        case WM_GETMINMAXINFO:
            on_get_min_max_info(*reinterpret_cast<MINMAXINFO*>(lparam));
            return 0;
        case WM_DPICHANGED:
            on_dpi_changed(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_SETTINGCHANGE:
            // This message covers many settings besides the theme; on_setting_change returns early
            // when the theme is the same.
            on_setting_change();
            break;
        case WM_SETFOCUS:
            report(Focused{});
            return 0;
        case WM_KILLFOCUS:
            // Focus passed on to the web view stays inside the window.
            if (const auto gaining = reinterpret_cast<HWND>(wparam);
                gaining == nullptr || IsChild(hwnd, gaining) == FALSE) {
                report(Unfocused{});
            }
            return 0;
        case WM_ERASEBKGND:
            if (on_erase_background(reinterpret_cast<HDC>(wparam))) {
                return 1;
            }
            break;
        case WM_SETCURSOR:
            // The low word is the hit-test result. Only the client area gets the arrow; over the
            // borders the default processing picks the resize cursors.
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            // The default processing of WM_CLOSE destroys the window, so 0 is returned in both
            // cases; passing the message on would override a refusal.
            if (on_close()) {
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            on_destroy();
            return 0;
        case WM_NCDESTROY: {
            // The system finishes its own cleanup first, while the handle is still tied to this
            // object; on_nc_destroy then cuts the tie.
            const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
            on_nc_destroy();
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Takes ownership of the handle here and not from CreateWindowExW's result, because WM_CREATE,
// WM_SIZE and others arrive before that call returns and their handlers use hwnd_. Returning false
// cancels the window.
bool NativeWindow::on_nccreate(HWND hwnd) {
    hwnd_.reset(hwnd);
    state_.hwnd = hwnd;
    // Touch input, when a digitizer is ready; a refusal changes nothing.
    if ((GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0) {
        RegisterTouchWindow(hwnd, TWF_WANTPALM);
    }
    // Scale factor.
    const double scale = scale_factor_for_dpi(window_dpi(hwnd));
    // Theme.
    const Theme theme = evaluate_theme();
    write_caption_theme(hwnd, theme, services_.os_version);
    state_.scale_factor = scale;
    state_.theme = theme;
    // Caption scaling with the DPI.
    enable_non_client_dpi_scaling(hwnd);
    // Dropped files.
    if (config_.drag_drop_enabled) {
        // The window owns the drop target, so the callback holds only a weak reference; a strong
        // one would form a cycle and neither would be freed.
        auto target = platform::win32::make_com_object<FileDropTarget>(
            hwnd, [weak = weak_from_this()](const WindowEvent& event) {
                if (auto self = weak.lock()) {
                    self->report(event);
                }
            });
        auto registration = platform::win32::DropRegistration::register_target(hwnd, target.Get());
        if (!registration) {
            creation_error_ = std::move(registration.error());
            return false;
        }
        drop_registration_ = std::move(*registration);
        drop_target_ = std::move(target);
    }
    return true;
}

void NativeWindow::on_create() {
    const HWND hwnd = hwnd_.get();
    // A failure in COM is passed over: the window then just keeps its taskbar button.
    if (config_.skip_taskbar) {
        Microsoft::WRL::ComPtr<ITaskbarList> taskbar;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&taskbar))) &&
            SUCCEEDED(taskbar->HrInit())) {
            taskbar->DeleteTab(hwnd);
        }
    }
    // No taskbar icon of its own; the window icon is the default window icon.
    if (pending_icon_) {
        if (auto icon = icon_from_image(*pending_icon_)) {
            // WM_SETICON does not take ownership of the icon, so the member keeps it alive as long
            // as the window may draw it. If the conversion fails, no icon is set and creation goes
            // on.
            small_icon_ = std::move(*icon);
            SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
        }
    }
    if (config_.content_protected) {
        SetWindowDisplayAffinity(hwnd, kExcludeFromCapture);
    }
    // This runs inside CreateWindowExW, so only the wanted flags change now. The posted message
    // has the window shown and its close button set once creation is over. The lambda may capture
    // by reference because it is called before update_flags_later returns.
    update_flags_later([&](WindowFlags& flags) {
        flags.set(WindowFlag::visible, config_.visible).set(WindowFlag::closable, config_.closable);
    });
}

// The system has already changed the window, so both records are updated together; with only one
// changed, the next apply_flags would see a difference and repeat or undo the step. Minimising
// leaves the maximized flag set: a maximised window that is minimised carries both, and when it
// returns with SIZE_MAXIMIZED only minimized is cleared.
void NativeWindow::on_size(WPARAM kind, LPARAM size) {
    for (WindowFlags* flags : {&state_.flags, &state_.applied}) {
        if (kind == SIZE_MAXIMIZED) {
            flags->set(WindowFlag::maximized).clear(WindowFlag::minimized);
        } else if (kind == SIZE_MINIMIZED) {
            flags->set(WindowFlag::minimized);
        } else if (kind == SIZE_RESTORED) {
            flags->clear(WindowFlag::maximized).clear(WindowFlag::minimized);
        }
    }
    // The client size is packed into one value: for 0x02580320 the low word 0x0320 is a width of
    // 800 and the high word 0x0258 a height of 600.
    report(Resized{{LOWORD(size), HIWORD(size)}});
}

void NativeWindow::on_window_pos_changed(const WINDOWPOS& position) {
    // With SWP_NOMOVE the position did not change, so there is no move to report.
    if ((position.flags & SWP_NOMOVE) != 0) {
        return;
    }
    const PhysicalPosition now{position.x, position.y};
    // last_position starts empty, so the first position is reported in any case and a repeated one
    // is not.
    if (state_.last_position == now) {
        return;
    }
    state_.last_position = now;
    report(Moved{now});
}

// Runs whenever the system asks how far the window may be sized. Limits are kept for the client
// area and the system wants outer sizes, so the frame's insets go into the calculation. Where a
// limit is absent, the system's own value in info is left as it came.
void NativeWindow::on_get_min_max_info(MINMAXINFO& info) {
    SizeLimits limits;
    double scale = 1.0;
    limits = state_.limits;
    scale = state_.scale_factor;
    const HWND hwnd = hwnd_.get();
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    // The native styles may still name a caption and a sizing border, but an undecorated window
    // has no room taken by them, so they must not add to the insets.
    if (!config_.decorations) {
        style &= ~static_cast<DWORD>(WS_CAPTION | WS_SIZEBOX);
    }
    const FrameInsets insets =
        frame_insets(frame_for_dpi(style, ex_style, window_dpi(hwnd)).value_or(Edges{}));
    if (auto min = min_track_size(
            limits, scale, {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)},
            insets)) {
        // The minimum is fitted to the work area of the nearest monitor, so that it cannot demand
        // a window larger than the space there. If the monitor cannot be queried, the minimum is
        // used as computed.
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
            limits, scale, {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)},
            insets)) {
        info.ptMaxTrackSize = {max->width, max->height};
    }
}

// Keeps the window fitting when its DPI changes: plan_dpi_change gives the new scale and client
// size, and the outer rectangle is then either the system's suggestion or one computed here. The
// client size and old scale are read first, since the final SetWindowPos changes the window.
void NativeWindow::on_dpi_changed(UINT dpi, const RECT& suggested) {
    const HWND hwnd = hwnd_.get();
    const RECT client = client_rect();
    BOOL drag_full = FALSE;
    const bool drag_known =
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &drag_full, 0) != FALSE;
    DpiChangeInput input;
    input.old_scale_factor = state_.scale_factor;
    input.maximized = state_.flags.has(WindowFlag::maximized);
    input.fullscreen = state_.flags.has(WindowFlag::fullscreen);
    input.new_dpi = dpi;
    input.client_size = {static_cast<std::uint32_t>(client.right - client.left),
                         static_cast<std::uint32_t>(client.bottom - client.top)};
    // If the setting cannot be read, the input keeps its own default.
    if (drag_known) {
        input.drag_full_windows = drag_full != FALSE;
    }
    const auto change = plan_dpi_change(input);
    if (!change) {
        return;
    }
    // Stored before the window is resized: SetWindowPos can bring on WM_GETMINMAXINFO, whose
    // limits use this scale, and listeners hear of the new scale before the Resized that follows
    // from it.
    state_.scale_factor = change->scale_factor;
    report(ScaleFactorChanged{change->scale_factor, change->inner_size});

    RECT target = suggested;
    // From Windows 11 on, the suggested rectangle is used as it is. Earlier systems get one built
    // from the planned client size plus the frame at the new DPI.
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
        // A drag by the title bar is recognised by the left button being down, which is the high
        // bit of the key state, and the cursor lying over the caption. The hit test goes through
        // this window's own procedure.
        rect_input.user_dragging =
            (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 &&
            SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCAPTION;
        rect_input.cursor_x = cursor.x;
        const Edges moved = dpi_changed_rect(rect_input);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        // The lambda lets step_onto_monitor look up the monitor nearest to whichever rectangle it
        // tries, starting from the monitor the window is on now.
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

void NativeWindow::on_setting_change() {
    const Theme theme = evaluate_theme();
    if (state_.theme == theme) {
        return;
    }
    state_.theme = theme;
    write_caption_theme(hwnd_.get(), theme, services_.os_version);
    repaint_caption(hwnd_.get());
    report(ThemeChanged{theme});
    if (webview_) {
        webview_->on_theme_changed(theme);
    } else {
        // No view exists to be told, so the change is noted for create_webview to deliver.
        state_.theme_changed_while_creating = true;
    }
}

bool NativeWindow::on_erase_background(HDC dc) {
    std::optional<window::Color> color;
    color = state_.background;
    // Without a configured colour the message goes on to the default processing.
    if (!color) {
        return false;
    }
    const platform::win32::UniqueBrush brush(CreateSolidBrush(RGB(color->r, color->g, color->b)));
    const RECT client = client_rect();
    FillRect(dc, &client, brush.get());
    return true;
}

bool NativeWindow::on_close() {
    // With nobody to ask, the close goes ahead. Otherwise the sink decides, and true lets handle
    // destroy the window.
    if (services_.events == nullptr) {
        return true;
    }
    return services_.events->on_window_event(label_, CloseRequested{});
}

void NativeWindow::on_destroy() {
    // A listener told of Destroyed may drop its reference to this window. This deliberate
    // self-reference keeps the object alive until WM_NCDESTROY; without it procedure would find no
    // object then and on_nc_destroy would not run.
    self_until_gone_ = shared_from_this();
    drop_registration_.reset();
    drop_target_.Reset();
    report(Destroyed{});
}

void NativeWindow::on_nc_destroy() {
    // Released, not reset: the system is already destroying the window, and the owner must not
    // destroy it a second time.
    const HWND hwnd = hwnd_.release();
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    state_.hwnd = nullptr;
    webview_.reset();
    self_until_gone_.reset();  // the caller of the procedure still holds a reference
}

void NativeWindow::update_flags(const std::function<void(WindowFlags&)>& change) {
    change(state_.flags);
    apply_flags();
}

// The wanted flags change at once, so getters such as is_closable answer with the new value before
// the native window follows. Several changes made before the message arrives are applied together.
void NativeWindow::update_flags_later(const std::function<void(WindowFlags&)>& change) {
    change(state_.flags);
    PostMessageW(hwnd_.get(), apply_flags_message_, 0, 0);
}

void NativeWindow::apply_flags() {
    const HWND hwnd = hwnd_.get();
    if (hwnd == nullptr) {
        return;
    }
    FlagChangePlan plan;
    plan = plan_flag_changes(state_.applied, state_.flags);
    // Recorded before the native calls, because these send WM_SIZE and reach on_size, which edits
    // both records. Assigning afterwards would mark flags as applied that changed in the meantime.
    state_.applied = state_.flags;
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
            // Greying the menu's close command also disables the close button in the caption.
            EnableMenuItem(menu, SC_CLOSE,
                           MF_BYCOMMAND | (*plan.close_enabled ? MF_ENABLED : MF_GRAYED));
        }
    }
    // Hiding comes before the style change and showing after it, so that the window appears with
    // its final frame.
    if (plan.hide) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if (plan.styles) {
        if (plan.write_styles) {
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(plan.styles->style));
            SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(plan.styles->ex_style));
        }
        // Windows caches the frame, so new styles take full effect only with SWP_FRAMECHANGED. A
        // plan may ask for this refresh without writing the styles.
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

Theme NativeWindow::evaluate_theme() const {
    std::optional<Theme> preferred;
    preferred = state_.preferred_theme;
    // Without sources for the system's theme, only the window's own preference counts, and light
    // if there is none.
    if (!services_.theme_sources) {
        return preferred.value_or(Theme::light);
    }
    return choose_theme(supports_dark_mode(services_.os_version), preferred,
                        *services_.theme_sources);
}

void NativeWindow::set_fullscreen(bool fullscreen) {
    // Entering twice would overwrite the saved placement with the fullscreen one, so a request for
    // the current state does nothing.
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
    // Saved before the flags change, since applying them and covering the monitor alter the
    // placement that leave_fullscreen is to bring back.
    if (GetWindowPlacement(hwnd, &placement)) {
        state_.before_fullscreen = placement;
    }
    update_flags([](WindowFlags& flags) { flags.set(WindowFlag::fullscreen); });
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) {
        // The whole monitor, not its work area, so the window covers the taskbar too.
        const RECT& r = info.rcMonitor;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
}

void NativeWindow::leave_fullscreen() {
    const HWND hwnd = hwnd_.get();
    std::optional<WINDOWPLACEMENT> placement;
    // Taken out of the state, so that one saved placement serves one return from fullscreen.
    placement = std::exchange(state_.before_fullscreen, std::nullopt);
    update_flags([](WindowFlags& flags) { flags.clear(WindowFlag::fullscreen); });
    if (placement) {
        // A window that was maximised stays so while fullscreen; the system would then keep the
        // monitor's rectangle for it. Unmarked, it is maximised anew, to its framed rectangle.
        if (placement->showCmd == SW_SHOWMAXIMIZED && IsZoomed(hwnd)) {
            SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_MAXIMIZE);
        }
        SetWindowPlacement(hwnd, &*placement);
    }
    // Recomputes the frame without moving or sizing the window, also when no placement had been
    // saved.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void NativeWindow::report(const WindowEvent& event) {
    // The window and its web view each say when they gain or lose the focus; pages hear of a
    // change once.
    if (std::holds_alternative<Focused>(event) || std::holds_alternative<Unfocused>(event)) {
        const bool focused = std::holds_alternative<Focused>(event);
        // The exchange stores the new state and compares it with the old. If the window and then
        // its view report Focused, the first turns false into true and goes out; the second finds
        // true already there and is dropped. An Unfocused before any Focused is dropped as well.
        if (std::exchange(state_.focused, focused) == focused) {
            return;
        }
    }
    if (services_.events != nullptr) {
        services_.events->on_window_event(label_, event);
    }
}

bool NativeWindow::has_flag(WindowFlag flag) const {
    return state_.flags.has(flag);
}

RECT NativeWindow::client_rect() const {
    RECT rect{};
    // If the query fails, the fatal handler is called when one is set, and the caller still gets a
    // zero rectangle.
    if (!GetClientRect(hwnd_.get(), &rect) && services_.raise_fatal) {
        services_.raise_fatal(
            platform::win32::last_error("internal fault: GetClientRect failed on a live window"));
    }
    return rect;
}

RECT NativeWindow::window_rect() const {
    RECT rect{};
    if (!GetWindowRect(hwnd_.get(), &rect) && services_.raise_fatal) {
        services_.raise_fatal(
            platform::win32::last_error("internal fault: GetWindowRect failed on a live window"));
    }
    return rect;
}

HWND NativeWindow::hwnd() const {
    return hwnd_.get();
}

std::shared_ptr<HostedWebview> NativeWindow::webview() const {
    return webview_;
}

void NativeWindow::destroy() {
    if (hwnd_) {
        // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, and these empty
        // hwnd_, so a second call does nothing. No member may be used after this line, as the last
        // reference may be gone by then.
        DestroyWindow(hwnd_.get());
    }
}

void NativeWindow::hide() {
    if (hwnd_) {
        // Goes past the flags: WindowFlag::visible keeps its value, while is_visible asks the
        // system and sees the window hidden.
        ShowWindow(hwnd_.get(), SW_HIDE);
    }
}

void NativeWindow::set_maximized(bool maximized) {
    update_flags([maximized](WindowFlags& flags) { flags.set(WindowFlag::maximized, maximized); });
}

std::string NativeWindow::label() const {
    return label_;
}

Theme NativeWindow::theme() const {
    return state_.theme;
}

std::string NativeWindow::title() const {
    const HWND hwnd = hwnd_.get();
    const int length = GetWindowTextLengthW(hwnd);
    // One more character than the text, for the terminator: the title "App" has length 3, needs a
    // buffer of 4, and is cut back to the 3 characters copied. An empty title or a failed call
    // gives an empty string.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return platform::win32::to_utf8(text);
}

double NativeWindow::scale_factor() const {
    return state_.scale_factor;
}

PhysicalPosition NativeWindow::inner_position() const {
    // The client area's own origin, turned into screen coordinates.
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
    // Minimised, maximised, visible and enabled are asked of the system, which may change them
    // without a flag update; decorations and the like are answered from the wanted flags.
    return IsIconic(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_maximized() const {
    return IsZoomed(hwnd_.get()) != FALSE;
}
bool NativeWindow::is_focused() const {
    // The active window is the top-level one, so this stays true while the keyboard focus is in a
    // child such as the web view. It is separate from state_.focused.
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
    // Rounds to the nearest pixel, halves away from zero: 99.5 becomes 100 and -0.5 becomes -1.
    const POINT point{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    // A point outside all monitors gives a null handle here and not the nearest monitor, unlike
    // current_monitor.
    return describe_monitor(MonitorFromPoint(point, MONITOR_DEFAULTTONULL));
}

std::vector<Monitor> NativeWindow::available_monitors() const {
    std::vector<Monitor> monitors;
    for (HMONITOR monitor : all_monitors()) {
        // Monitors that cannot be described are left out, so the list may be shorter than the
        // system's.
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

void NativeWindow::toggle_maximize() {
    // Starts from the system's present state, not from the wanted flag.
    set_maximized(!is_maximized());
}

NativeWindowHandle NativeWindow::native_handle() const {
    return hwnd_.get();
}

}  // namespace fendrel::window::win32
