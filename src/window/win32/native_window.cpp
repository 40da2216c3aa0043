#include "window/win32/native_window.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "platform/win32/system_error.hpp"
#include "window/placement.hpp"
#include "window/win32/system_info.hpp"
#include "window/window_start.hpp"

// The native window's creation and lifetime: its class, where it starts, its web view, its end
// and the reports it makes.
namespace fendrel::window::win32 {

namespace {

constexpr const wchar_t* kDefaultClassName = L"Fendrel Window";

// A missing entry stays empty instead of becoming light, so that evaluate_theme can tell "no
// preference" from a chosen theme.
std::optional<Theme> theme_of(const std::optional<window::WindowTheme>& theme) {
    if (!theme) {
        return std::nullopt;
    }
    return *theme == window::WindowTheme::dark ? Theme::dark : Theme::light;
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

}  // namespace

NativeWindow::NativeWindow(Private, const window::WindowConfig& config, WindowServices services)
    : config_(config),
      services_(std::move(services)),
      label_(config.label),
      apply_flags_message_(RegisterWindowMessageW(L"Fendrel.ApplyWindowFlags")),
      limits_(size_limits_of(config)),
      preferred_theme_(theme_of(config.theme)),
      background_(config.background_color),
      flags_(flags_at_creation(config)),
      applied_(flags_) {}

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

    RECT frame{};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const WindowStart start =
        window_start(config_, monitor_layout(), frame_allowance(edges_of(frame)));
    const int x = start.position ? start.position->x : CW_USEDEFAULT;
    const int y = start.position ? start.position->y : CW_USEDEFAULT;

    const WindowStyles styles = styles_for(flags_);
    RECT outer{0, 0, static_cast<LONG>(std::min<std::uint32_t>(start.inner_size.width, INT32_MAX)),
               static_cast<LONG>(std::min<std::uint32_t>(start.inner_size.height, INT32_MAX))};
    if (config_.decorations && !AdjustWindowRectEx(&outer, styles.style, FALSE, styles.ex_style)) {
        return std::unexpected(platform::win32::last_error("AdjustWindowRectEx failed"));
    }

    pending_icon_ = icon;
    const std::wstring title = platform::win32::to_wide(config_.title);
    const HWND hwnd =
        CreateWindowExW(styles.ex_style, class_name.c_str(), title.c_str(), styles.style, x, y,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                        GetModuleHandleW(nullptr), this);
    pending_icon_.reset();
    if (hwnd == nullptr) {
        if (creation_error_) {
            return std::unexpected(*std::exchange(creation_error_, std::nullopt));
        }
        return std::unexpected(platform::win32::last_error("CreateWindowExW failed"));
    }

    switch (start.state) {
        case StartState::fullscreen:
            set_fullscreen(true);
            force_foreground(hwnd);
            break;
        case StartState::maximized:
            set_maximized(true);
            break;
        case StartState::normal:
            break;
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT);
    return {};
}

base::Result<void> NativeWindow::create_webview(WebviewFactory& factory) {
    theme_changed_while_creating_ = false;
    auto created = factory.create(WebviewRequest{config_, weak_from_this()});
    if (!created) {
        return std::unexpected(created.error());
    }
    webview_ = std::move(*created);
    // The web view read the theme while it was configured; a switch between then and now
    // reaches it here.
    if (webview_ && std::exchange(theme_changed_while_creating_, false)) {
        webview_->on_theme_changed(theme_);
    }
    return {};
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

void NativeWindow::report(const WindowEvent& event) {
    // The window and its web view each say when they gain or lose the focus; pages hear of a
    // change once.
    if (std::holds_alternative<Focused>(event) || std::holds_alternative<Unfocused>(event)) {
        const bool focused = std::holds_alternative<Focused>(event);
        if (std::exchange(focused_, focused) == focused) {
            return;
        }
    }
    if (services_.events != nullptr) {
        services_.events->on_window_event(label_, event);
    }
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

}  // namespace fendrel::window::win32
