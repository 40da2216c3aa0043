#include "window/linux/webkit/webview_navigation.hpp"

#include "base/url.hpp"
#include "window/navigation_guard.hpp"

namespace fendrel::window::gtk {

namespace {

// Enough to find the navigation behind a download among those of the page's frames.
constexpr std::size_t kRecentNavigations = 32;

}  // namespace

WebviewNavigation::WebviewNavigation(WebKitWebView* view, const WebviewHandlers& handlers)
    : handlers_(handlers) {
    using platform::gtk::connect_member;
    signals_.push_back(
        connect_member<&WebviewNavigation::on_decide_policy>(view, "decide-policy", this));
    signals_.push_back(connect_member<&WebviewNavigation::on_create>(view, "create", this));
}

WebviewNavigation::~WebviewNavigation() = default;

void WebviewNavigation::document_committed(std::string_view address) {
    const auto committed = base::Url::parse(address);
    committed_scheme_ = committed ? std::string(committed->scheme()) : std::string();
}

bool WebviewNavigation::started_by_user(std::string_view address) const {
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->address == address) {
            return it->by_user;
        }
    }
    return false;
}

void WebviewNavigation::remember(WebKitNavigationAction* action, const char* address) {
    recent_.push_back({address, webkit_navigation_action_is_user_gesture(action) != FALSE});
    if (recent_.size() > kRecentNavigations) {
        recent_.pop_front();
    }
}

gboolean WebviewNavigation::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Links with a new-window target and window.open() open nothing.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // An address that is not a URL is allowed without asking.
    if (uri == nullptr) {
        return FALSE;
    }
    // Remembered for the downloads a navigation may turn into.
    remember(action, uri);
    const auto target = base::Url::parse(uri);
    if (!target) {
        return FALSE;
    }
    // Redirects come here too, with the view already showing their target: the scheme of the
    // committed document says who is navigating.
    const bool allowed = navigation_allowed(*target, committed_scheme_, handlers_.schemes) &&
                         (!handlers_.navigation || handlers_.navigation(uri));
    if (allowed) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* WebviewNavigation::on_create(WebKitWebView*, WebKitNavigationAction*) {
    return nullptr;  // no new window, ever
}

}  // namespace fendrel::window::gtk
