#include <windows.h>
//
#include <commctrl.h>

#include <utility>

#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/embedded_webview.hpp"

// The web view's host window, a child of the main window, and the main window it follows: its
// size, position and focus, and its end.
namespace fendrel::window::webview2 {

namespace {

constexpr const wchar_t* kHostWindowClass = L"Fendrel WebView Host";
constexpr UINT_PTR kSubclassId = 1;

RECT client_rect_of(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

}  // namespace

base::Result<void> EmbeddedWebview::create_host_window(bool visible) {
    static const ATOM registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = &EmbeddedWebview::host_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = kHostWindowClass;
        return RegisterClassExW(&window_class);
    }();
    if (registered == 0) {
        return std::unexpected(
            platform::win32::last_error("Could not register the web view host class"));
    }
    const RECT client = client_rect_of(main_window_);
    host_window_.reset(CreateWindowExW(0, kHostWindowClass, L"",
                                       WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0U), 0,
                                       0, client.right - client.left, client.bottom - client.top,
                                       main_window_, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!host_window_) {
        return std::unexpected(
            platform::win32::last_error("Could not create the web view host window"));
    }
    if (!SetWindowPos(
            host_window_.get(), nullptr, 0, 0, 0, 0,
            SWP_ASYNCWINDOWPOS | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE)) {
        return std::unexpected(
            platform::win32::last_error("Could not place the web view host window"));
    }
    return {};
}

// Work finished on other threads reaches the web view through the host window.
base::Result<void> EmbeddedWebview::start_task_queue() {
    tasks_ = std::make_shared<platform::win32::TaskQueue>(
        host_window_.get(), L"Fendrel.WebviewTask", setup_.main_thread_tasks);
    auto subclass = platform::win32::WindowSubclass::install(
        host_window_.get(), &EmbeddedWebview::task_subclass, kSubclassId,
        reinterpret_cast<DWORD_PTR>(tasks_.get()));
    if (!subclass) {
        return std::unexpected(
            platform::win32::last_error("Could not subclass the web view host window"));
    }
    task_subclass_ = std::move(*subclass);
    return {};
}

// The web view follows the main window's size, position and focus until the window goes.
base::Result<void> EmbeddedWebview::follow_main_window() {
    auto subclass = platform::win32::WindowSubclass::install(
        main_window_, &EmbeddedWebview::main_window_subclass, kSubclassId,
        reinterpret_cast<DWORD_PTR>(this));
    if (!subclass) {
        return std::unexpected(platform::win32::last_error("Could not subclass the main window"));
    }
    main_window_subclass_ = std::move(*subclass);
    return {};
}

void EmbeddedWebview::fit() {
    if (!controller_) {
        return;
    }
    const RECT client = client_rect_of(main_window_);
    const RECT bounds{0, 0, client.right - client.left, client.bottom - client.top};
    controller_->put_Bounds(bounds);
    if (host_window_) {
        SetWindowPos(host_window_.get(), nullptr, 0, 0, bounds.right, bounds.bottom,
                     SWP_ASYNCWINDOWPOS | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    size_ = {static_cast<std::uint32_t>(bounds.right), static_cast<std::uint32_t>(bounds.bottom)};
}

void EmbeddedWebview::focus() {
    if (controller_) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
}

void EmbeddedWebview::release() {
    main_window_subclass_.reset();
    subscriptions_.clear();
    drop_registrations_.clear();
    drop_target_.Reset();
    webview_.Reset();
    controller_.reset();
    host_window_.release();  // goes with the main window
    close_callbacks();
}

LRESULT CALLBACK EmbeddedWebview::host_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
    if (message == WM_SETFOCUS) {
        if (const HWND child = GetWindow(hwnd, GW_CHILD)) {
            SetFocus(child);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK EmbeddedWebview::main_window_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                       LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<EmbeddedWebview*>(data);
    switch (message) {
        case WM_SIZE:
            if (wparam != SIZE_MINIMIZED) {
                self->fit();
            }
            break;
        case WM_MOVE:
        case WM_MOVING:
            if (self->controller_) {
                self->controller_->NotifyParentWindowPositionChanged();
            }
            break;
        case WM_SETFOCUS:
            self->focus();
            break;
        case WM_DESTROY:
            self->release();  // removes this subclass too
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK EmbeddedWebview::task_subclass(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* tasks = reinterpret_cast<platform::win32::TaskQueue*>(data);
    if (message == tasks->message()) {
        tasks->run_pending([hwnd] { RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT); });
        return 0;
    }
    if (message == WM_NCDESTROY) {
        tasks->hand_over();
        RemoveWindowSubclass(hwnd, &EmbeddedWebview::task_subclass, id);
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace fendrel::window::webview2
