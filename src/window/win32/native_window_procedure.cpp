#include <shobjidl.h>

#include <memory>
#include <optional>

#include "platform/win32/com_object.hpp"
#include "window/placement.hpp"
#include "window/win32/file_drop_target.hpp"
#include "window/win32/icon.hpp"
#include "window/win32/native_window.hpp"
#include "window/win32/system_info.hpp"
#include "window/win32/system_theme.hpp"

// The window procedure: what the window does with each message the system sends it.
namespace fendrel::window::win32 {

namespace {

constexpr DWORD kExcludeFromCapture = 0x00000011;  // WDA_EXCLUDEFROMCAPTURE

}  // namespace

LRESULT CALLBACK NativeWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<NativeWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (!self->on_nccreate(hwnd)) {
            return FALSE;
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the object let go of the window
    // get the default processing.
    auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const std::optional<LRESULT> handled =
        self == nullptr ? std::nullopt
                        : self->guarded_or(std::optional<LRESULT>(), &NativeWindow::handle)(
                              hwnd, message, wparam, lparam);
    return handled ? *handled : DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT NativeWindow::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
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
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            if (on_close()) {
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            on_destroy();
            return 0;
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
            on_nc_destroy();
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool NativeWindow::on_nccreate(HWND hwnd) {
    hwnd_.reset(hwnd);
    // Touch input, when a digitizer is ready; a refusal changes nothing.
    if ((GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0) {
        RegisterTouchWindow(hwnd, TWF_WANTPALM);
    }
    // Scale factor.
    const double scale = scale_factor_for_dpi(window_dpi(hwnd));
    // Theme.
    const Theme theme = evaluate_theme();
    write_caption_theme(hwnd, theme, services_.os_version);
    scale_factor_ = scale;
    theme_ = theme;
    // Caption scaling with the DPI.
    enable_non_client_dpi_scaling(hwnd);
    // Dropped files.
    if (config_.drag_drop_enabled) {
        auto target =
            platform::win32::make_com_object<FileDropTarget>(hwnd, guarded(&NativeWindow::report));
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
            small_icon_ = std::move(*icon);
            SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
        }
    }
    if (config_.content_protected) {
        SetWindowDisplayAffinity(hwnd, kExcludeFromCapture);
    }
    update_flags_later([&](WindowFlags& flags) {
        flags.set(WindowFlag::visible, config_.visible).set(WindowFlag::closable, config_.closable);
    });
}

void NativeWindow::on_size(WPARAM kind, LPARAM size) {
    for (WindowFlags* flags : {&flags_, &applied_}) {
        if (kind == SIZE_MAXIMIZED) {
            flags->set(WindowFlag::maximized).clear(WindowFlag::minimized);
        } else if (kind == SIZE_MINIMIZED) {
            flags->set(WindowFlag::minimized);
        } else if (kind == SIZE_RESTORED) {
            flags->clear(WindowFlag::maximized).clear(WindowFlag::minimized);
        }
    }
    report(Resized{{LOWORD(size), HIWORD(size)}});
}

void NativeWindow::on_window_pos_changed(const WINDOWPOS& position) {
    if ((position.flags & SWP_NOMOVE) != 0) {
        return;
    }
    const PhysicalPosition now{position.x, position.y};
    if (last_position_ == now) {
        return;
    }
    last_position_ = now;
    report(Moved{now});
}

void NativeWindow::on_setting_change() {
    const Theme theme = evaluate_theme();
    if (theme_ == theme) {
        return;
    }
    theme_ = theme;
    write_caption_theme(hwnd_.get(), theme, services_.os_version);
    repaint_caption(hwnd_.get());
    report(ThemeChanged{theme});
    if (webview_) {
        webview_->on_theme_changed(theme);
    } else {
        theme_changed_while_creating_ = true;
    }
}

bool NativeWindow::on_erase_background(HDC dc) {
    if (!background_) {
        return false;
    }
    const platform::win32::UniqueBrush brush(
        CreateSolidBrush(RGB(background_->r, background_->g, background_->b)));
    const RECT client = client_rect();
    FillRect(dc, &client, brush.get());
    return true;
}

bool NativeWindow::on_close() {
    if (services_.events == nullptr) {
        return true;
    }
    return services_.events->on_window_event(label_, CloseRequested{});
}

void NativeWindow::on_destroy() {
    self_until_gone_ = shared_from_this();
    drop_registration_.reset();
    drop_target_.Reset();
    report(Destroyed{});
}

void NativeWindow::on_nc_destroy() {
    const HWND hwnd = hwnd_.release();
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    webview_.reset();
    self_until_gone_.reset();  // the caller of the procedure still holds a reference
}

Theme NativeWindow::evaluate_theme() const {
    if (!services_.theme_sources) {
        return preferred_theme_.value_or(Theme::light);
    }
    return choose_theme(supports_dark_mode(services_.os_version), preferred_theme_,
                        *services_.theme_sources);
}

}  // namespace fendrel::window::win32
