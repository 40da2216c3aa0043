#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/glib_owners.hpp"
#include "window/webview_handlers.hpp"

// Where the pages of a web view may go: a navigation the shell's rules or the application refuse
// is ignored, and none opens a new window. The latest navigations are remembered, for the
// downloads they may turn into.
namespace fendrel::window::gtk {

class WebviewNavigation {
  public:
    // `handlers` (the shell's schemes, the application's navigation handler) outlive this.
    WebviewNavigation(WebKitWebView* view, const WebviewHandlers& handlers);
    WebviewNavigation(const WebviewNavigation&) = delete;
    WebviewNavigation& operator=(const WebviewNavigation&) = delete;
    ~WebviewNavigation();

    // The view shows a new document, at `address`: from here it is the one navigating.
    void document_committed(std::string_view address);
    // Whether a user's action started the latest navigation to `address`.
    bool started_by_user(std::string_view address) const;

  private:
    gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type);
    GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*);
    void remember(WebKitNavigationAction* action, const char* address);

    const WebviewHandlers& handlers_;
    // The scheme of the document the view shows; none before the first one commits.
    std::optional<std::string> committed_scheme_;
    // The latest navigations, newest last, and whether a user's action started each.
    struct Navigation {
        std::string address;
        bool by_user;
    };
    std::deque<Navigation> recent_;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
