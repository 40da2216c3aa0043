#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "window/linux/gobject_ref.hpp"
#include "window/linux/webkit/web_context.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"

// The web view of a window on WebKitGTK: the page bridge's channel object and scripts at
// document start in every frame, the message carrier on the script message handler "ipc", no
// new windows, permission requests put to the user, developer tools off.
namespace fendrel::window::gtk {

class WebkitWebview final : public HostedWebview,
                            public std::enable_shared_from_this<WebkitWebview> {
    struct Private {};

  public:
    // Creates the web view inside its host window and starts loading `address`.
    static base::Result<std::shared_ptr<WebkitWebview>> create(WebContext& context,
                                                               const WebviewRequest& request,
                                                               WebviewHandlers handlers,
                                                               const std::string& address);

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
    static void on_destroy(GtkWidget*, gpointer self);

    std::string label_;
    std::string window_label_;
    WebviewHandlers handlers_;
    std::weak_ptr<WebviewHost> host_;
    GObjectRef<WebKitUserContentManager> content_;
    GObjectRef<WebKitWebView> view_;
    bool destroyed_ = false;
};

}  // namespace fendrel::window::gtk
