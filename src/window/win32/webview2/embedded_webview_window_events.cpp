#include "window/win32/file_drop_target.hpp"
#include "window/win32/webview2/embedded_webview.hpp"

// Focus, fullscreen and files dragged inside the web view, reported as the main window's own.
namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

base::Result<void> EmbeddedWebview::register_window_events() {
    const ComPtr<ICoreWebView2Controller> controller(controller_.get());
    return Subscriber(subscriptions_)
        .on(controller, &ICoreWebView2Controller::add_GotFocus,
            &ICoreWebView2Controller::remove_GotFocus, guarded(&EmbeddedWebview::on_got_focus),
            "Could not register the focus handler")
        .on(controller, &ICoreWebView2Controller::add_LostFocus,
            &ICoreWebView2Controller::remove_LostFocus, guarded(&EmbeddedWebview::on_lost_focus),
            "Could not register the focus handler")
        .on(webview_, &ICoreWebView2::add_ContainsFullScreenElementChanged,
            &ICoreWebView2::remove_ContainsFullScreenElementChanged,
            guarded_or(S_OK, &EmbeddedWebview::on_fullscreen_element_changed),
            "Could not register the fullscreen handler")
        .result();
}

void EmbeddedWebview::on_got_focus(ICoreWebView2Controller*, IUnknown*) {
    report(Focused{});
}

// Focus that went to the window itself has not left it.
void EmbeddedWebview::on_lost_focus(ICoreWebView2Controller*, IUnknown*) {
    const HWND now = GetFocus();
    if (now == nullptr || (now != main_window_ && IsChild(main_window_, now) == FALSE)) {
        report(Unfocused{});
    }
}

HRESULT EmbeddedWebview::on_fullscreen_element_changed(ICoreWebView2* sender, IUnknown*) {
    BOOL fullscreen = FALSE;
    if (const HRESULT result = sender->get_ContainsFullScreenElement(&fullscreen); FAILED(result)) {
        return result;
    }
    if (const auto host = host_.lock()) {
        host->set_fullscreen(fullscreen != FALSE);
    }
    return S_OK;
}

// Files dragged over the browser's own windows are reported as dragged over the main window; a
// window that refuses the registration is left as it is.
base::Result<void> EmbeddedWebview::register_drop_targets() {
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_->QueryInterface(IID_PPV_ARGS(&controller4)))) {
        controller4->put_AllowExternalDrop(FALSE);
    }
    drop_target_ = platform::win32::make_com_object<win32::FileDropTarget>(
        host_window_.get(), guarded(&EmbeddedWebview::report));
    EnumChildWindows(
        host_window_.get(),
        [](HWND child, LPARAM data) -> BOOL {
            auto* self = reinterpret_cast<EmbeddedWebview*>(data);
            if (auto registration = platform::win32::DropRegistration::register_target(
                    child, self->drop_target_.Get())) {
                self->drop_registrations_.push_back(std::move(*registration));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    return {};
}

void EmbeddedWebview::report(const WindowEvent& event) const {
    if (const auto host = host_.lock()) {
        host->report(event);
    }
}

}  // namespace fendrel::window::webview2
