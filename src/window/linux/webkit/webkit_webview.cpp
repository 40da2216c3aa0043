#include "window/linux/webkit/webkit_webview.hpp"

#include <memory>

#include "base/page_limits.hpp"
#include "base/url.hpp"
#include "window/linux/main_thread.hpp"
#include "window/linux/webkit/permission_dialog.hpp"

namespace fendrel::window::gtk {

namespace {

constexpr const char* kSelfKey = "fendrel-webview";
constexpr const char* kMessageHandler = "ipc";

void add_document_start_script(WebKitUserContentManager* content, const std::string& text) {
    WebKitUserScript* script =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

WebKitSettings* shell_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Standard output stays the program's own, and it prints nothing.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    return settings;
}

void unref_context(JSCContext* context) {
    g_object_unref(context);
}

// The reply to one message, with the script context its value is made in.
MessageReply reply_to_frame(WebKitScriptMessageReply* reply, JSCContext* context) {
    auto held = shared_on_main_thread(webkit_script_message_reply_ref(reply),
                                      &webkit_script_message_reply_unref);
    auto in =
        shared_on_main_thread(static_cast<JSCContext*>(g_object_ref(context)), &unref_context);
    return [held = std::move(held), in = std::move(in)](std::string text) mutable {
        run_on_main_thread([held = std::move(held), in = std::move(in), text = std::move(text)] {
            // A JSON text holds no NUL byte, so it passes as a C string.
            const auto value =
                GObjectRef<JSCValue>::adopt(jsc_value_new_string(in.get(), text.c_str()));
            webkit_script_message_reply_return_value(held.get(), value.get());
        });
    };
}

// The serialised origin of the page, for naming the site in a question to the user.
std::string site_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr)
        return "";
    auto url = base::Url::parse(uri);
    return url ? url->origin() : "";
}

}  // namespace

base::Result<std::shared_ptr<WebkitWebview>> WebkitWebview::create(WebContext& context,
                                                                   const WebviewRequest& request,
                                                                   WebviewHandlers handlers,
                                                                   const std::string& address) {
    const std::shared_ptr<WebviewHost> host = request.host.lock();
    if (!host)
        return std::unexpected(base::Error("the window of the web view is gone"));
    auto webview = std::make_shared<WebkitWebview>(Private{}, request.config.label, host->label(),
                                                   std::move(handlers), request.host);

    // The bridge is in place before the first navigation: the channel object first, then the
    // page scripts in their order.
    webview->content_ =
        GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    WebKitUserContentManager* content = webview->content_.get();
    connect_signal(content, "script-message-with-reply-received::ipc", &on_script_message,
                   webview.get());
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kMessageHandler, nullptr))
        return std::unexpected(base::Error("the script message handler could not be registered"));
    add_document_start_script(content, webview->handlers_.message_channel_script);
    for (const std::string& script : webview->handlers_.page_scripts)
        add_document_start_script(content, script);

    WebKitSettings* settings = shell_settings();
    webview->view_ = GObjectRef<WebKitWebView>::retain(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                     content, "settings", settings, nullptr)));
    g_object_unref(settings);
    g_object_set_data(G_OBJECT(webview->view_.get()), kSelfKey, webview.get());
    webview->connect_signals();

    GtkWidget* widget = GTK_WIDGET(webview->view_.get());
    gtk_container_add(GTK_CONTAINER(host->native_handle()), widget);
    gtk_widget_show(widget);
    gtk_widget_grab_focus(widget);
    webkit_web_view_load_uri(webview->view_.get(), address.c_str());
    return webview;
}

WebkitWebview::WebkitWebview(Private, std::string label, std::string window_label,
                             WebviewHandlers handlers, std::weak_ptr<WebviewHost> host)
    : label_(std::move(label)),
      window_label_(std::move(window_label)),
      handlers_(std::move(handlers)),
      host_(std::move(host)) {}

WebkitWebview::~WebkitWebview() {
    if (content_)
        g_signal_handlers_disconnect_by_data(content_.get(), this);
    if (view_) {
        g_signal_handlers_disconnect_by_data(view_.get(), this);
        g_object_set_data(G_OBJECT(view_.get()), kSelfKey, nullptr);
    }
}

WebkitWebview* WebkitWebview::of(WebKitWebView* view) {
    if (view == nullptr)
        return nullptr;
    return static_cast<WebkitWebview*>(g_object_get_data(G_OBJECT(view), kSelfKey));
}

const ShellScheme* WebkitWebview::scheme(std::string_view name) const {
    for (const ShellScheme& scheme : handlers_.schemes) {
        if (scheme.name == name)
            return &scheme;
    }
    return nullptr;
}

void WebkitWebview::connect_signals() {
    WebKitWebView* view = view_.get();
    connect_signal(view, "decide-policy", &on_decide_policy, this);
    connect_signal(view, "create", &on_create, this);
    connect_signal(view, "permission-request", &on_permission, this);
    connect_signal(view, "load-changed", &on_load_changed, this);
    connect_signal(view, "close", &on_close, this);
    connect_signal(view, "destroy", &on_destroy, this);
}

PhysicalSize WebkitWebview::size() const {
    if (destroyed_)
        return {};
    GtkWidget* widget = GTK_WIDGET(view_.get());
    const auto scale = static_cast<std::uint32_t>(gtk_widget_get_scale_factor(widget));
    return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget)) * scale,
            static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget)) * scale};
}

void WebkitWebview::evaluate_script(std::string script) {
    run_on_main_thread([weak = weak_from_this(), script = std::move(script)] {
        const std::shared_ptr<WebkitWebview> self = weak.lock();
        if (!self || self->destroyed_)
            return;
        webkit_web_view_evaluate_javascript(self->view_.get(), script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

void WebkitWebview::on_theme_changed(Theme) {
    // The engine takes its preferred colour scheme from the toolkit's dark preference, which the
    // desktop theme watch has already set for the whole program.
}

gboolean WebkitWebview::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                          WebKitScriptMessageReply* reply, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    if (webview->destroyed_ || !webview->handlers_.web_message)
        return FALSE;
    // Only text is a message; anything else is dropped.
    if (value == nullptr || !jsc_value_is_string(value))
        return FALSE;
    // The engine names no sender here, and the view's address is no witness: it changes as soon
    // as a load starts, while the old document still runs. The bridge counts the message as
    // remote and answers the frame that posted it through the reply.
    const auto bytes = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>(
        jsc_value_to_string_as_bytes(value), &g_bytes_unref);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    webview->handlers_.web_message(
        WebMessage{.text = std::string_view(data != nullptr ? data : "", size),
                   .sender = std::nullopt,
                   .reply = reply_to_frame(reply, jsc_value_get_context(value))});
    return TRUE;
}

gboolean WebkitWebview::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Links with a new-window target and window.open() open nothing.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !webview->handlers_.navigation)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // An address that is not a URL is allowed without asking.
    if (uri == nullptr || !base::Url::parse(uri) || webview->handlers_.navigation(uri))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* WebkitWebview::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no new window, ever
}

gboolean WebkitWebview::on_permission(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    const std::shared_ptr<WebviewHost> host = webview->host_.lock();
    if (!host)
        return FALSE;
    return ask_permission(static_cast<GtkWindow*>(host->native_handle()), request, site_of(view))
               ? TRUE
               : FALSE;
}

void WebkitWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    if (!webview->handlers_.page_load)
        return;
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    webview->handlers_.page_load(uri != nullptr ? uri : "", event == WEBKIT_LOAD_FINISHED);
}

void WebkitWebview::on_close(WebKitWebView* view, gpointer) {
    // A page's window.close() takes the web view away; the window stays for the user to close.
    gtk_widget_destroy(GTK_WIDGET(view));
}

void WebkitWebview::on_destroy(GtkWidget*, gpointer self) {
    static_cast<WebkitWebview*>(self)->destroyed_ = true;
}

}  // namespace fendrel::window::gtk
