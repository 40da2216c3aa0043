#include "window/linux/webkit/webkit_webview.hpp"

#include <cstdio>
#include <memory>
#include <optional>

#include "base/page_limits.hpp"
#include "base/url.hpp"
#include "platform/linux/main_thread.hpp"
#include "shell_pages.hpp"
#include "window/browser_keys.hpp"
#include "window/linux/webkit/key_chord.hpp"
#include "window/linux/webkit/permission_dialog.hpp"
#include "window/load_failure.hpp"
#include "window/navigation_guard.hpp"

namespace fendrel::window::gtk {

namespace {

using platform::gtk::GObjectRef;
using platform::gtk::OwnedError;
using platform::gtk::OwnedString;
using platform::gtk::run_on_main_thread;
using platform::gtk::run_when_idle;
using platform::gtk::shared_on_main_thread;

constexpr const char* kSelfKey = "fendrel-webview";
constexpr const char* kMessageHandler = "ipc";
// Enough to find the navigation behind a download among those of the page's frames.
constexpr std::size_t kRecentNavigations = 32;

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

// A drag that starts in this program is the page's own (text or an image moved inside it);
// anything from another program is the shell's.
bool from_another_program(GdkDragContext* context) {
    return gtk_drag_get_source_widget(context) == nullptr;
}

GdkAtom uri_list_target() {
    return gdk_atom_intern_static_string("text/uri-list");
}

bool offers_uri_list(GdkDragContext* context) {
    for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
         target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) {
            return true;
        }
    }
    return false;
}

PhysicalPosition physical_position(GtkWidget* widget, gint x, gint y) {
    const int scale = gtk_widget_get_scale_factor(widget);
    return {x * scale, y * scale};
}

// The local files a URI list names; other addresses are left out.
std::vector<base::FilePath> dragged_files(GtkSelectionData* data) {
    std::vector<base::FilePath> paths;
    const platform::gtk::OwnedStrings uris(gtk_selection_data_get_uris(data));
    for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
        // An address that names no local file (another scheme, another host) is left out.
        OwnedError not_local;
        if (const OwnedString file{g_filename_from_uri(*uri, nullptr, not_local.out())}) {
            paths.push_back({file.get()});
        }
    }
    return paths;
}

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

    // The bridge is in place before the first navigation: the channel object first, then the
    // page scripts in their order.
    webview->content_ =
        GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    WebKitUserContentManager* content = webview->content_.get();
    webview->signals_.push_back(platform::gtk::connect_signal(
        content, "script-message-with-reply-received::ipc", &on_script_message, webview.get()));
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kMessageHandler, nullptr)) {
        return std::unexpected(base::Error("the script message handler could not be registered"));
    }
    add_document_start_script(content, webview->handlers_.message_channel_script);
    for (const std::string& script : webview->handlers_.page_scripts) {
        add_document_start_script(content, script);
    }

    const GObjectRef<WebKitSettings> settings = shell_settings();
    webview->view_ = GObjectRef<WebKitWebView>::retain(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                     content, "settings", settings.get(), nullptr)));
    g_object_set_data(G_OBJECT(webview->view_.get()), kSelfKey, webview.get());
    webview->failure_observer_ = std::move(observers.load_failure);
    webview->connect_signals();

    // The view fills the window; the find bar lies over its top edge, notices over its bottom.
    GtkWidget* widget = GTK_WIDGET(webview->view_.get());
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), widget);
    gtk_container_add(GTK_CONTAINER(host->native_handle()), overlay);
    webview->notices_ =
        std::make_unique<NoticeBar>(GTK_OVERLAY(overlay), std::move(observers.notice));
    webview->find_bar_ = std::make_unique<FindBar>(
        GTK_OVERLAY(overlay), webview->view_.get(),
        [view = webview.get()](BrowserCommand command) { view->run_browser_command(command); },
        std::move(observers.find));
    webview->menu_observer_ = std::move(observers.menu);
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

void WebkitWebview::connect_signals() {
    WebKitWebView* view = view_.get();
    const auto connect = [&](const char* signal, auto handler) {
        signals_.push_back(platform::gtk::connect_signal(view, signal, handler, this));
    };
    connect("decide-policy", &on_decide_policy);
    connect("create", &on_create);
    connect("permission-request", &on_permission);
    connect("load-changed", &on_load_changed);
    connect("close", &on_close);
    // Before the engine's own handlers: a drag from another program never reaches the page.
    connect("drag-motion", &on_drag_motion);
    connect("drag-leave", &on_drag_leave);
    connect("drag-drop", &on_drag_drop);
    connect("drag-data-received", &on_drag_data);
    connect("destroy", &on_destroy);
    connect("web-process-terminated", &on_web_process_terminated);
    connect("load-failed", &on_load_failed);
    connect("load-failed-with-tls-errors", &on_load_failed_with_tls_errors);
    connect("context-menu", &on_context_menu);
    // The system's network monitor outlives every view: the connection ends with this one.
    signals_.push_back(platform::gtk::connect_signal(g_network_monitor_get_default(),
                                                     "network-changed", &on_network_changed, this));
    // Before and after the engine's own handler, which hands every key to the page first: a key
    // the page leaves unhandled comes round again and reaches the second.
    connect("key-press-event", &on_key_before_page);
    signals_.push_back(platform::gtk::connect_signal(view, "key-press-event", &on_key_after_page,
                                                     this,
                                                     platform::gtk::HandlerOrder::after_object));
}

void WebkitWebview::on_web_process_terminated(WebKitWebView* view,
                                              WebKitWebProcessTerminationReason reason, gpointer) {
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

gboolean WebkitWebview::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri,
                                       GError* error, gpointer self) {
    const std::optional<LoadFailure> failure = network_failure(error);
    if (!failure || failing_uri == nullptr) {
        return FALSE;
    }
    static_cast<WebkitWebview*>(self)->show_load_failure(failing_uri, *failure);
    return TRUE;
}

gboolean WebkitWebview::on_load_failed_with_tls_errors(WebKitWebView*, const char* failing_uri,
                                                       GTlsCertificate*, GTlsCertificateFlags,
                                                       gpointer self) {
    if (failing_uri == nullptr) {
        return FALSE;
    }
    static_cast<WebkitWebview*>(self)->show_load_failure(failing_uri,
                                                         LoadFailure::certificate_refused);
    return TRUE;
}

// The page that stands in for one that could not be loaded is at its address, so that its
// button tries that address again.
void WebkitWebview::show_load_failure(const char* failing_uri, LoadFailure failure) {
    reconnect_.failure_shown(failing_uri, failure);
    if (failure_observer_) {
        failure_observer_(load_failure_words(failure).title);
    }
    const std::string page = load_failure_page(pages::load_failed_html(), failure);
    webkit_web_view_load_alternate_html(view_.get(), page.c_str(), failing_uri, failing_uri);
}

void WebkitWebview::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    if (webview->destroyed_) {
        return;
    }
    if (const std::optional<std::string> address =
            webview->reconnect_.network_changed(available != FALSE)) {
        webkit_web_view_load_uri(webview->view_.get(), address->c_str());
    }
}

gboolean WebkitWebview::on_key_before_page(GtkWidget*, GdkEventKey* event, gpointer self) {
    return static_cast<WebkitWebview*>(self)->handle_browser_key(*event, false) ? TRUE : FALSE;
}

gboolean WebkitWebview::on_key_after_page(GtkWidget*, GdkEventKey* event, gpointer self) {
    return static_cast<WebkitWebview*>(self)->handle_browser_key(*event, true) ? TRUE : FALSE;
}

bool WebkitWebview::handle_browser_key(const GdkEventKey& event, bool page_has_seen_it) {
    const BrowserCommand command = browser_command(key_chord(event));
    if (command == BrowserCommand::none || page_may_keep(command) != page_has_seen_it) {
        return false;
    }
    run_browser_command(command);
    return true;
}

void WebkitWebview::run_browser_command(BrowserCommand command) {
    if (destroyed_) {
        return;
    }
    WebKitWebView* view = view_.get();
    switch (command) {
        case BrowserCommand::reload:
            webkit_web_view_reload(view);
            break;
        case BrowserCommand::back:
            webkit_web_view_go_back(view);
            break;
        case BrowserCommand::forward:
            webkit_web_view_go_forward(view);
            break;
        case BrowserCommand::print: {
            const auto print =
                GObjectRef<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
            webkit_print_operation_run_dialog(print.get(), toplevel());
            break;
        }
        case BrowserCommand::find:
        case BrowserCommand::find_next:
        case BrowserCommand::find_previous:
            find_bar_->command(command);
            break;
        case BrowserCommand::none:
            break;
    }
}

gboolean WebkitWebview::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                        WebKitHitTestResult*, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    // A download from the menu reaches the download gate as one the page started: the engine
    // starts it without a navigation, so nothing marks it as the user's. Its items stay only
    // where such a download goes ahead without a question, so that none is refused unseen or
    // put to the user as the page's own.
    tidy_context_menu(menu, webview->download_gate_.allows_unasked());
    if (webview->menu_observer_) {
        webview->menu_observer_(context_menu_items(menu));
    }
    return FALSE;
}

GtkWindow* WebkitWebview::toplevel() const {
    const std::shared_ptr<WebviewHost> host = host_.lock();
    return host ? static_cast<GtkWindow*>(host->native_handle()) : nullptr;
}

std::string WebkitWebview::site() const {
    return site_of(view_.get());
}

bool WebkitWebview::started_by_user(std::string_view address) const {
    for (auto it = recent_navigations_.rbegin(); it != recent_navigations_.rend(); ++it) {
        if (it->address == address) {
            return it->by_user;
        }
    }
    return false;
}

void WebkitWebview::show_notice(const std::string& text,
                                std::optional<std::filesystem::path> folder) {
    if (notices_ && !destroyed_) {
        notices_->show(text, std::move(folder));
    }
}

PhysicalSize WebkitWebview::size() const {
    if (destroyed_) {
        return {};
    }
    GtkWidget* widget = GTK_WIDGET(view_.get());
    const auto scale = static_cast<std::uint32_t>(gtk_widget_get_scale_factor(widget));
    return {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget)) * scale,
            static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget)) * scale};
}

void WebkitWebview::evaluate_script(std::string script) {
    run_on_main_thread([weak = weak_from_this(), script = std::move(script)] {
        const std::shared_ptr<WebkitWebview> self = weak.lock();
        if (!self || self->destroyed_) {
            return;
        }
        webkit_web_view_evaluate_javascript(self->view_.get(), script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, &report_script_failure, nullptr);
    });
}

void WebkitWebview::on_theme_changed(Theme) {
    // The engine takes its preferred colour scheme from the toolkit's dark preference, which the
    // desktop theme watch has already set for the whole program.
}

gboolean WebkitWebview::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                          WebKitScriptMessageReply* reply, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    if (webview->destroyed_ || !webview->handlers_.web_message) {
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
    webview->recent_navigations_.push_back(
        {uri, webkit_navigation_action_is_user_gesture(action) != FALSE});
    if (webview->recent_navigations_.size() > kRecentNavigations) {
        webview->recent_navigations_.pop_front();
    }
    const auto target = base::Url::parse(uri);
    if (!target) {
        return FALSE;
    }
    // Redirects come here too, with the view already showing their target: the scheme of the
    // committed document says who is navigating.
    const bool allowed =
        navigation_allowed(*target, webview->committed_scheme_, webview->handlers_.schemes) &&
        (!webview->handlers_.navigation || webview->handlers_.navigation(uri));
    if (allowed) {
        return FALSE;
    }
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
    if (!host) {
        return FALSE;
    }
    return ask_permission(static_cast<GtkWindow*>(host->native_handle()), request, site_of(view))
               ? TRUE
               : FALSE;
}

void WebkitWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) {
        webview->reconnect_.load_started(uri != nullptr ? uri : "");
    }
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        // From here the view's address is the document's own, until the next load starts.
        const auto committed = base::Url::parse(uri != nullptr ? uri : "");
        webview->committed_scheme_ = committed ? std::string(committed->scheme()) : std::string();
        webview->download_gate_.new_document();
    }
    if (event == WEBKIT_LOAD_FINISHED && webview->find_bar_) {
        webview->find_bar_->document_loaded();
    }
    if (!webview->handlers_.page_load) {
        return;
    }
    webview->handlers_.page_load(uri != nullptr ? uri : "", event == WEBKIT_LOAD_FINISHED);
}

void WebkitWebview::on_close(WebKitWebView* view, gpointer) {
    // A page's window.close() takes the web view away; the window stays for the user to close.
    gtk_widget_destroy(GTK_WIDGET(view));
}

void WebkitWebview::report_drag(const FileDrag::Step& step, GtkWidget* widget,
                                GdkDragContext* context, guint time) {
    if (step.request_data) {
        gtk_drag_get_data(widget, context, uri_list_target(), time);
    }
    const std::shared_ptr<WebviewHost> host = host_.lock();
    for (const WindowEvent& event : step.events) {
        if (host) {
            host->report(event);
        }
        if (std::holds_alternative<DragDropped>(event)) {
            drop_awaits_data_ = false;
            gtk_drag_finish(context, TRUE, FALSE, time);
        }
    }
}

gboolean WebkitWebview::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                       guint time, gpointer self) {
    if (!from_another_program(context)) {
        return FALSE;
    }
    auto* webview = static_cast<WebkitWebview*>(self);
    if (!offers_uri_list(context) || webview->drag_.refused()) {
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    webview->report_drag(webview->drag_.motion(physical_position(widget, x, y)), widget, context,
                         time);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

void WebkitWebview::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint,
                                  gpointer self) {
    if (!from_another_program(context)) {
        return;
    }
    g_signal_stop_emission_by_name(widget, "drag-leave");
    auto* webview = static_cast<WebkitWebview*>(self);
    webview->drag_.leave();
    // The toolkit also leaves just before a drop: only once it has done its part is it known
    // whether the drag left or dropped.
    run_when_idle([weak = webview->weak_from_this()] {
        if (const auto left = weak.lock()) {
            const FileDrag::Step step = left->drag_.settle();
            if (const std::shared_ptr<WebviewHost> host = left->host_.lock()) {
                for (const WindowEvent& event : step.events) {
                    host->report(event);
                }
            }
        }
    });
}

gboolean WebkitWebview::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                     guint time, gpointer self) {
    if (!from_another_program(context)) {
        return FALSE;
    }
    auto* webview = static_cast<WebkitWebview*>(self);
    if (!offers_uri_list(context) || webview->drag_.refused()) {
        if (webview->drag_.refused()) {
            webview->drag_.drop(physical_position(widget, x, y));  // ends the refused drag
        }
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    webview->drop_awaits_data_ = true;
    webview->report_drag(webview->drag_.drop(physical_position(widget, x, y)), widget, context,
                         time);
    return TRUE;
}

void WebkitWebview::on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                 GtkSelectionData* data, guint, guint time, gpointer self) {
    if (!from_another_program(context)) {
        return;
    }
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    auto* webview = static_cast<WebkitWebview*>(self);
    webview->report_drag(webview->drag_.data(dragged_files(data)), widget, context, time);
    // A drop whose data named no file ends without one.
    if (webview->drop_awaits_data_) {
        webview->drop_awaits_data_ = false;
        gtk_drag_finish(context, FALSE, FALSE, time);
    }
}

void WebkitWebview::on_destroy(GtkWidget*, gpointer self) {
    auto* webview = static_cast<WebkitWebview*>(self);
    webview->destroyed_ = true;
}

}  // namespace fendrel::window::gtk
