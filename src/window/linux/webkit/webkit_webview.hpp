#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/browser_keys.hpp"
#include "window/download_gate.hpp"
#include "window/file_drag.hpp"
#include "window/linux/webkit/find_bar.hpp"
#include "window/linux/webkit/notice_bar.hpp"
#include "window/linux/webkit/view_observers.hpp"
#include "window/linux/webkit/web_context.hpp"
#include "window/load_failure.hpp"
#include "window/reconnect_retry.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"

// The web view of a window on WebKitGTK: the page bridge's channel object and scripts at
// document start in every frame, the message carrier on the script message handler "ipc", no
// new windows, permission requests put to the user, developer tools off, a find bar, and the
// engine's context menu less what cannot work here.
namespace fendrel::window::gtk {

class WebkitWebview final : public HostedWebview,
                            public std::enable_shared_from_this<WebkitWebview> {
    struct Private {};

  public:
    // Creates the web view inside its host window and starts loading `address`.
    static base::Result<std::shared_ptr<WebkitWebview>> create(WebContext& context,
                                                               const WebviewRequest& request,
                                                               WebviewHandlers handlers,
                                                               const std::string& address,
                                                               ViewObservers observers);

    WebkitWebview(Private, std::string label, std::string window_label, WebviewHandlers handlers,
                  std::weak_ptr<WebviewHost> host);
    WebkitWebview(const WebkitWebview&) = delete;
    WebkitWebview& operator=(const WebkitWebview&) = delete;
    ~WebkitWebview() override;

    // The web view object behind an engine view of this program; null for any other.
    static WebkitWebview* of(WebKitWebView* view);
    // The shell scheme of that name, or null.
    const ShellScheme* scheme(std::string_view name) const;
    WebKitWebView* view() const { return view_.get(); }
    // The window the view is in, for questions put to the user; null once it is gone.
    GtkWindow* toplevel() const;
    // The serialised origin of the page shown, for naming the site to the user.
    std::string site() const;
    // Whether a user's action started the latest navigation to `address` (a download's too).
    bool started_by_user(std::string_view address) const;
    DownloadGate& download_gate() { return download_gate_; }
    void show_notice(const std::string& text, std::optional<std::filesystem::path> folder);

    std::string label() const override { return label_; }
    std::string window_label() const override { return window_label_; }
    PhysicalPosition position() const override { return {}; }
    PhysicalSize size() const override;
    void evaluate_script(std::string script) override;
    void on_theme_changed(Theme theme) override;

  private:
    void connect_signals();

    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                   guint time, gpointer self);
    static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time,
                              gpointer self);
    static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self);
    static void on_drag_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint info, guint time, gpointer self);

    // Reports a step of a file drag as the window's events.
    void report_drag(const FileDrag::Step& step, GtkWidget* widget, GdkDragContext* context,
                     guint time);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event,
                                   const char* failing_uri, GError* error, gpointer self);
    static gboolean on_load_failed_with_tls_errors(WebKitWebView* view, const char* failing_uri,
                                                   GTlsCertificate* certificate,
                                                   GTlsCertificateFlags errors, gpointer self);
    // Puts the page that says why in place of the one at `failing_uri`, at its address.
    void show_load_failure(const char* failing_uri, LoadFailure failure);
    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
    static gboolean on_key_before_page(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean on_key_after_page(GtkWidget* widget, GdkEventKey* event, gpointer self);
    // Carries out the browser command of the key, if it has one and the phase is its own.
    bool handle_browser_key(const GdkEventKey& event, bool page_has_seen_it);
    void run_browser_command(BrowserCommand command);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self);

    std::string label_;
    std::string window_label_;
    WebviewHandlers handlers_;
    std::weak_ptr<WebviewHost> host_;
    platform::gtk::GObjectRef<WebKitUserContentManager> content_;
    platform::gtk::GObjectRef<WebKitWebView> view_;
    // The scheme of the document the view shows; none before the first one commits.
    std::optional<std::string> committed_scheme_;
    // The latest navigations, newest last, and whether a user's action started each.
    struct Navigation {
        std::string address;
        bool by_user;
    };
    std::deque<Navigation> recent_navigations_;
    DownloadGate download_gate_;
    std::unique_ptr<NoticeBar> notices_;
    std::unique_ptr<FindBar> find_bar_;
    MenuObserver menu_observer_;
    // Files dragged in from other programs; the drop waiting for its data, if any.
    FileDrag drag_;
    bool drop_awaits_data_ = false;
    // Whether the network's return tries a page that could not be loaded again.
    ReconnectRetry reconnect_;
    LoadFailureObserver failure_observer_;
    bool destroyed_ = false;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
