#include "window/linux/webkit/webkit_webview.hpp"

#include <cstdio>
#include <memory>
#include <optional>

#include "base/url.hpp"
#include "platform/linux/main_thread.hpp"
#include "window/linux/webkit/permission_dialog.hpp"
#include "window/linux/webkit/shell_context_menu.hpp"

namespace fendrel::window::gtk {

namespace {

using platform::gtk::connect_member;
using platform::gtk::GObjectRef;
using platform::gtk::OwnedError;
using platform::gtk::run_on_main_thread;
using platform::gtk::shared_on_main_thread;

constexpr const char* kSelfKey = "fendrel-webview";
constexpr const char* kMessageHandler = "ipc";

void add_document_start_script(WebKitUserContentManager* content, const std::string& text) {
    WebKitUserScript* script =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

GObjectRef<WebKitSettings> shell_settings() {
    auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_enable_javascript(settings.get(), TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // Standard output stays the program's own, and it prints nothing.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), FALSE);
    return settings;
}

// A script the engine could not run is reported, as on Windows; what the page's own code throws
// is the page's business, and so is a result that has no value outside it.
void report_script_failure(GObject* view, GAsyncResult* result, gpointer) {
    OwnedError error;
    const auto value = GObjectRef<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (value || !error) {
        return;
    }
    const GError* failure = error.get();
    if (g_error_matches(failure, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED) ||
        g_error_matches(failure, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT) ||
        g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return;
    }
    std::fprintf(stderr, "Could not run a script in the web view: %s\n", error.message().c_str());
    std::fflush(stderr);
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
    if (uri == nullptr) {
        return "";
    }
    auto url = base::Url::parse(uri);
    return url ? url->origin() : "";
}

}  // namespace

base::Result<std::shared_ptr<WebkitWebview>> WebkitWebview::create(WebContext& context,
                                                                   const WebviewRequest& request,
                                                                   WebviewHandlers handlers,
                                                                   const std::string& address,
                                                                   ViewObservers observers) {
    const std::shared_ptr<WebviewHost> host = request.host.lock();
    if (!host) {
        return std::unexpected(base::Error("the window of the web view is gone"));
    }
    auto webview = std::make_shared<WebkitWebview>(Private{}, request.config.label, host->label(),
                                                   std::move(handlers), request.host);
    if (auto wired = webview->wire_bridge(); !wired) {
        return std::unexpected(wired.error());
    }
    const GObjectRef<WebKitSettings> settings = shell_settings();
    webview->view_ = GObjectRef<WebKitWebView>::retain(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                     webview->content_.get(), "settings", settings.get(), nullptr)));
    g_object_set_data(G_OBJECT(webview->view_.get()), kSelfKey, webview.get());
    webview->connect_signals();

    // The view fills the window, under what lies over its edges.
    GtkWidget* widget = GTK_WIDGET(webview->view_.get());
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), widget);
    gtk_container_add(GTK_CONTAINER(host->native_handle()), overlay);
    webview->add_parts(overlay, std::move(observers));
    gtk_widget_show(overlay);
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
    signals_.clear();
    if (view_) {
        g_object_set_data(G_OBJECT(view_.get()), kSelfKey, nullptr);
    }
}

base::Result<void> WebkitWebview::wire_bridge() {
    content_ = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    WebKitUserContentManager* content = content_.get();
    signals_.push_back(connect_member<&WebkitWebview::on_script_message>(
        content, "script-message-with-reply-received::ipc", this));
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kMessageHandler, nullptr)) {
        return std::unexpected(base::Error("the script message handler could not be registered"));
    }
    add_document_start_script(content, handlers_.message_channel_script);
    for (const std::string& script : handlers_.page_scripts) {
        add_document_start_script(content, script);
    }
    return {};
}

void WebkitWebview::add_parts(GtkWidget* overlay, ViewObservers observers) {
    WebKitWebView* view = view_.get();
    navigation_ = std::make_unique<WebviewNavigation>(view, handlers_);
    loads_ = std::make_unique<WebviewLoads>(*this, std::move(observers.load_failure));
    drags_ = WebviewDrags::create(view, host_);
    notices_ = std::make_unique<NoticeBar>(GTK_OVERLAY(overlay), std::move(observers.notice));
    // The find bar outlives the view when a page's window.close() takes that away.
    find_bar_ = std::make_unique<FindBar>(GTK_OVERLAY(overlay), view,
                                          guarded(&WebkitWebview::run_browser_command),
                                          std::move(observers.find));
    keys_ = std::make_unique<WebviewKeys>(*this, *find_bar_);
    menu_observer_ = std::move(observers.menu);
}

void WebkitWebview::connect_signals() {
    WebKitWebView* view = view_.get();
    signals_.push_back(
        connect_member<&WebkitWebview::on_permission_request>(view, "permission-request", this));
    signals_.push_back(connect_member<&WebkitWebview::on_load_changed>(view, "load-changed", this));
    signals_.push_back(connect_member<&WebkitWebview::on_context_menu>(view, "context-menu", this));
    signals_.push_back(connect_member<&WebkitWebview::on_close>(view, "close", this));
    signals_.push_back(connect_member<&WebkitWebview::on_destroy>(view, "destroy", this));
}

WebkitWebview* WebkitWebview::of(WebKitWebView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    return static_cast<WebkitWebview*>(g_object_get_data(G_OBJECT(view), kSelfKey));
}

const ShellScheme* WebkitWebview::scheme(std::string_view name) const {
    for (const ShellScheme& scheme : handlers_.schemes) {
        if (scheme.name == name) {
            return &scheme;
        }
    }
    return nullptr;
}

GtkWindow* WebkitWebview::toplevel() const {
    const std::shared_ptr<WebviewHost> host = host_.lock();
    return host ? static_cast<GtkWindow*>(host->native_handle()) : nullptr;
}

std::string WebkitWebview::site() const {
    return site_of(view_.get());
}

bool WebkitWebview::started_by_user(std::string_view address) const {
    return navigation_->started_by_user(address);
}

void WebkitWebview::show_notice(const std::string& text,
                                std::optional<std::filesystem::path> folder) {
    if (notices_ && !view_destroyed()) {
        notices_->show(text, std::move(folder));
    }
}

PhysicalSize WebkitWebview::size() const {
    if (view_destroyed()) {
        return {};
    }
    GtkWidget* widget = GTK_WIDGET(view_.get());
    const auto scale = static_cast<std::uint32_t>(gtk_widget_get_scale_factor(widget));
    return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget)) * scale,
            static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget)) * scale};
}

void WebkitWebview::evaluate_script(std::string script) {
    // Asked from any thread; the engine hears of it on the main thread, while the view lives.
    run_on_main_thread(guarded(
        [script = std::move(script)](const WebkitWebview& self) { self.run_script(script); }));
}

void WebkitWebview::run_script(const std::string& script) const {
    webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, &report_script_failure, nullptr);
}

void WebkitWebview::on_theme_changed(Theme) {
    // The engine takes its preferred colour scheme from the toolkit's dark preference, which the
    // desktop theme watch has already set for the whole program.
}

void WebkitWebview::run_browser_command(BrowserCommand command) {
    keys_->run(command);
}

gboolean WebkitWebview::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                          WebKitScriptMessageReply* reply) {
    if (view_destroyed() || !handlers_.web_message) {
        return FALSE;
    }
    // Only text is a message; anything else is dropped.
    if (value == nullptr || !jsc_value_is_string(value)) {
        return FALSE;
    }
    // The engine names no sender here, and the view's address is no witness: it changes as soon
    // as a load starts, while the old document still runs. The bridge counts the message as
    // remote and answers the frame that posted it through the reply.
    const platform::gtk::OwnedBytes bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    handlers_.web_message(WebMessage{.text = std::string_view(data != nullptr ? data : "", size),
                                     .sender = std::nullopt,
                                     .reply = reply_to_frame(reply, jsc_value_get_context(value))});
    return TRUE;
}

gboolean WebkitWebview::on_permission_request(WebKitWebView* view,
                                              WebKitPermissionRequest* request) {
    GtkWindow* parent = toplevel();
    if (parent == nullptr) {
        return FALSE;
    }
    return ask_permission(parent, request, site_of(view)) ? TRUE : FALSE;
}

void WebkitWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent event) {
    const char* uri = webkit_web_view_get_uri(view);
    const std::string_view address = uri != nullptr ? uri : "";
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            loads_->load_started(address);
            return;
        case WEBKIT_LOAD_COMMITTED:
            // From here the view's address is the document's own, until the next load starts.
            navigation_->document_committed(address);
            download_gate_.new_document();
            break;
        case WEBKIT_LOAD_FINISHED:
            find_bar_->document_loaded();
            break;
        default:
            return;
    }
    if (handlers_.page_load) {
        handlers_.page_load(address, event == WEBKIT_LOAD_FINISHED);
    }
}

gboolean WebkitWebview::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                        WebKitHitTestResult*) {
    // A download from the menu reaches the download gate as one the page started: the engine
    // starts it without a navigation, so nothing marks it as the user's. Its items stay only
    // where such a download goes ahead without a question, so that none is refused unseen or
    // put to the user as the page's own.
    tidy_context_menu(menu, download_gate_.allows_unasked());
    if (menu_observer_) {
        menu_observer_(context_menu_items(menu));
    }
    return FALSE;
}

void WebkitWebview::on_close(WebKitWebView* view) {
    // A page's window.close() takes the web view away; the window stays for the user to close.
    gtk_widget_destroy(GTK_WIDGET(view));
}

void WebkitWebview::on_destroy(GtkWidget*) {
    close_callbacks();
}

}  // namespace fendrel::window::gtk
