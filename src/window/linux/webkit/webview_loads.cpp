#include "window/linux/webkit/webview_loads.hpp"

#include <optional>
#include <string>

#include "shell_pages.hpp"
#include "window/linux/webkit/webkit_webview.hpp"

namespace fendrel::window::gtk {

namespace {

// A failure to reach the server, in the user's terms; none for any other failure (a cancelled
// or refused load, a download), which keeps the engine's own handling.
std::optional<LoadFailure> network_failure(const GError* error) {
    const bool online = g_network_monitor_get_network_available(g_network_monitor_get_default());
    if (error->domain == G_RESOLVER_ERROR) {
        return online ? LoadFailure::server_not_found : LoadFailure::offline;
    }
    for (const GIOErrorEnum code :
         {G_IO_ERROR_CONNECTION_REFUSED, G_IO_ERROR_TIMED_OUT, G_IO_ERROR_HOST_UNREACHABLE,
          G_IO_ERROR_NETWORK_UNREACHABLE, G_IO_ERROR_CONNECTION_CLOSED}) {
        if (g_error_matches(error, G_IO_ERROR, code)) {
            return online ? LoadFailure::server_not_answering : LoadFailure::offline;
        }
    }
    return std::nullopt;
}

}  // namespace

WebviewLoads::WebviewLoads(const WebkitWebview& owner, LoadFailureObserver observer)
    : owner_(owner), observer_(std::move(observer)) {
    using platform::gtk::connect_member;
    WebKitWebView* view = owner.view();
    signals_.push_back(
        connect_member<&WebviewLoads::on_process_terminated>(view, "web-process-terminated", this));
    signals_.push_back(connect_member<&WebviewLoads::on_load_failed>(view, "load-failed", this));
    signals_.push_back(connect_member<&WebviewLoads::on_load_failed_with_tls_errors>(
        view, "load-failed-with-tls-errors", this));
    // The system's network monitor outlives every view: the connection ends with this one.
    signals_.push_back(connect_member<&WebviewLoads::on_network_changed>(
        g_network_monitor_get_default(), "network-changed", this));
}

WebviewLoads::~WebviewLoads() = default;

void WebviewLoads::load_started(std::string_view address) {
    reconnect_.load_started(address);
}

void WebviewLoads::on_process_terminated(WebKitWebView* view,
                                         WebKitWebProcessTerminationReason reason) {
    // Ended on purpose as the view goes: nothing to show.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    // A crashed page leaves a blank view: a notice stands in for the page, at its address, so
    // that its button reloads the page itself.
    const char* uri = webkit_web_view_get_uri(view);
    const std::string address = uri != nullptr ? uri : "about:blank";
    const std::string notice(pages::page_stopped_html());
    webkit_web_view_load_alternate_html(view, notice.c_str(), address.c_str(), address.c_str());
}

gboolean WebviewLoads::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri,
                                      GError* error) {
    const std::optional<LoadFailure> failure = network_failure(error);
    if (!failure || failing_uri == nullptr) {
        return FALSE;
    }
    show_failure(failing_uri, *failure);
    return TRUE;
}

gboolean WebviewLoads::on_load_failed_with_tls_errors(WebKitWebView*, const char* failing_uri,
                                                      GTlsCertificate*, GTlsCertificateFlags) {
    if (failing_uri == nullptr) {
        return FALSE;
    }
    show_failure(failing_uri, LoadFailure::certificate_refused);
    return TRUE;
}

void WebviewLoads::show_failure(const char* failing_uri, LoadFailure failure) {
    reconnect_.failure_shown(failing_uri, failure);
    if (observer_) {
        observer_(load_failure_words(failure).title);
    }
    const std::string page = load_failure_page(pages::load_failed_html(), failure);
    webkit_web_view_load_alternate_html(owner_.view(), page.c_str(), failing_uri, failing_uri);
}

void WebviewLoads::on_network_changed(GNetworkMonitor*, gboolean available) {
    // The monitor goes on after a page's window.close() has taken the view away.
    if (!owner_.callbacks_open()) {
        return;
    }
    if (const std::optional<std::string> address = reconnect_.network_changed(available != FALSE)) {
        webkit_web_view_load_uri(owner_.view(), address->c_str());
    }
}

}  // namespace fendrel::window::gtk
