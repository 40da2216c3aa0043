#include "base/url.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"
#include "window/win32/webview2/embedded_webview.hpp"

// What the pages do to the web view: closing it, loading, navigating, asking for new windows.
// There is no document-title handler (the caption keeps its own text), no download handler (the
// browser's own prompt and folder apply) and no permission handler (the browser asks the user).
namespace fendrel::window::webview2 {

base::Result<void> EmbeddedWebview::register_page_events() {
    return Subscriber(subscriptions_)
        .on(webview_, &ICoreWebView2::add_WindowCloseRequested,
            &ICoreWebView2::remove_WindowCloseRequested,
            guarded(&EmbeddedWebview::on_window_close_requested),
            "Could not register the window close handler")
        .on(webview_, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
            guarded(&EmbeddedWebview::on_content_loading),
            "Could not register the content loading handler")
        .on(webview_, &ICoreWebView2::add_NavigationCompleted,
            &ICoreWebView2::remove_NavigationCompleted,
            guarded(&EmbeddedWebview::on_navigation_completed),
            "Could not register the navigation completed handler")
        .on(webview_, &ICoreWebView2::add_NavigationStarting,
            &ICoreWebView2::remove_NavigationStarting,
            guarded_or(S_OK, &EmbeddedWebview::on_navigation_starting),
            "Could not register the navigation starting handler")
        .on(webview_, &ICoreWebView2::add_NewWindowRequested,
            &ICoreWebView2::remove_NewWindowRequested, &EmbeddedWebview::refuse_new_window,
            "Could not register the new window handler")
        .result();
}

// A page closing itself takes the web view away; the main window stays.
void EmbeddedWebview::on_window_close_requested(ICoreWebView2*, IUnknown*) {
    host_window_.reset();
}

void EmbeddedWebview::on_content_loading(ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
    report_load(LoadStage::started);
}

void EmbeddedWebview::on_navigation_completed(ICoreWebView2*,
                                              ICoreWebView2NavigationCompletedEventArgs*) {
    report_load(LoadStage::finished);
}

void EmbeddedWebview::report_load(LoadStage stage) {
    if (!setup_.handlers.page_load) {
        return;
    }
    platform::win32::CoTaskMemOutString source;
    if (SUCCEEDED(webview_->get_Source(source.put()))) {
        setup_.handlers.page_load(platform::win32::to_utf8(source.view()),
                                  stage == LoadStage::finished);
    }
}

// The navigation check: an address that cannot be parsed is not asked about.
HRESULT EmbeddedWebview::on_navigation_starting(ICoreWebView2*,
                                                ICoreWebView2NavigationStartingEventArgs* args) {
    if (!setup_.handlers.navigation) {
        return S_OK;
    }
    platform::win32::CoTaskMemOutString uri;
    if (const HRESULT result = args->get_Uri(uri.put()); FAILED(result)) {
        return result;
    }
    const std::string target = platform::win32::to_utf8(uri.view());
    if (base::Url::parse(target) && !setup_.handlers.navigation(target)) {
        return args->put_Cancel(TRUE);
    }
    return S_OK;
}

// No new windows: the request is marked handled and nothing opens, whatever became of the web
// view.
HRESULT EmbeddedWebview::refuse_new_window(ICoreWebView2*,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) {
    return args->put_Handled(TRUE);
}

}  // namespace fendrel::window::webview2
