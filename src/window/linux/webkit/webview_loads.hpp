#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string_view>
#include <vector>

#include "platform/linux/glib_owners.hpp"
#include "window/linux/webkit/view_observers.hpp"
#include "window/load_failure.hpp"
#include "window/reconnect_retry.hpp"

// How the loads of a web view end when they fail: a page the server could not be reached for, or
// whose certificate was refused, is replaced by one that says why; a crashed page by a notice;
// each at its address, so that its button tries that address again. When the network comes back,
// a page that failed for want of it is loaded again.
namespace fendrel::window::gtk {

class WebkitWebview;

class WebviewLoads {
  public:
    // `owner` outlives this; its view is the one watched.
    WebviewLoads(const WebkitWebview& owner, LoadFailureObserver observer);
    WebviewLoads(const WebviewLoads&) = delete;
    WebviewLoads& operator=(const WebviewLoads&) = delete;
    ~WebviewLoads();

    // A load starts in the view at `address`.
    void load_started(std::string_view address);

  private:
    void on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason);
    gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri,
                            GError* error);
    gboolean on_load_failed_with_tls_errors(WebKitWebView*, const char* failing_uri,
                                            GTlsCertificate*, GTlsCertificateFlags);
    void on_network_changed(GNetworkMonitor*, gboolean available);
    // Puts the page that says why in place of the one at `failing_uri`, at its address.
    void show_failure(const char* failing_uri, LoadFailure failure);

    const WebkitWebview& owner_;
    // Whether the network's return tries a page that could not be loaded again.
    ReconnectRetry reconnect_;
    LoadFailureObserver observer_;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
