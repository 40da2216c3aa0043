#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/callback_owner.hpp"
#include "base/error.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/browser_keys.hpp"
#include "window/download_gate.hpp"
#include "window/linux/webkit/find_bar.hpp"
#include "window/linux/webkit/notice_bar.hpp"
#include "window/linux/webkit/view_observers.hpp"
#include "window/linux/webkit/web_context.hpp"
#include "window/linux/webkit/webview_drags.hpp"
#include "window/linux/webkit/webview_keys.hpp"
#include "window/linux/webkit/webview_loads.hpp"
#include "window/linux/webkit/webview_navigation.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"

// The web view of a window on WebKitGTK: the page bridge's channel object and scripts at
// document start in every frame, the message carrier on the script message handler "ipc",
// permission requests put to the user, developer tools off, and the engine's context menu less
// what cannot work here. Its parts, each in its own file: where pages may go
// (webview_navigation), how loads end (webview_loads), the browser's keys (webview_keys), files
// dragged in (webview_drags); the find bar, the notices and the downloads beside them.
namespace fendrel::window::gtk {

class WebkitWebview final : public HostedWebview, public base::CallbackOwner<WebkitWebview> {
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
    // The bridge is in place before the first navigation: the channel object first, then the
    // page scripts in their order.
    base::Result<void> wire_bridge();
    // The find bar lies over the view's top edge, notices over its bottom.
    void add_parts(GtkWidget* overlay, ViewObservers observers);
    void connect_signals();
    // Once a page's window.close() has taken the engine's view away, this object stays until its
    // window goes, and callbacks that come later find it closed.
    bool view_destroyed() const { return !callbacks_open(); }
    void run_script(const std::string& script) const;
    void run_browser_command(BrowserCommand command);

    gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply);
    gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request);
    void on_load_changed(WebKitWebView* view, WebKitLoadEvent event);
    gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                             WebKitHitTestResult*);
    void on_close(WebKitWebView* view);
    void on_destroy(GtkWidget*);

    std::string label_;
    std::string window_label_;
    WebviewHandlers handlers_;
    std::weak_ptr<WebviewHost> host_;
    platform::gtk::GObjectRef<WebKitUserContentManager> content_;
    platform::gtk::GObjectRef<WebKitWebView> view_;
    DownloadGate download_gate_;
    std::unique_ptr<WebviewNavigation> navigation_;
    std::unique_ptr<WebviewLoads> loads_;
    std::unique_ptr<NoticeBar> notices_;
    std::unique_ptr<FindBar> find_bar_;
    // After the find bar, whose commands it carries out.
    std::unique_ptr<WebviewKeys> keys_;
    // Shared: a drag's end is settled later, by a guarded callback.
    std::shared_ptr<WebviewDrags> drags_;
    MenuObserver menu_observer_;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
