/*
 * Shows one GTK info bar at a time over the page. show() removes the bar before it, builds a new
 * one and connects its response, which opens the folder or closes the bar. bar_ is empty while
 * nothing is shown, and folder_ belongs to the latest notice.
 */
#include "window/linux/webkit/notice_bar.hpp"

namespace fendrel::window::gtk {

namespace {

// Positive, because GTK's own response codes, the close button's among them, are negative.
constexpr gint kOpenFolder = 1;

}  // namespace

NoticeBar::NoticeBar(GtkOverlay* overlay, NoticeObserver observer)
    : overlay_(platform::gtk::GObjectRef<GtkOverlay>::retain(overlay)),
      observer_(std::move(observer)) {}

NoticeBar::~NoticeBar() = default;

void NoticeBar::hide() {
    if (!bar_) {
        return;
    }
    // Disconnected first, so that nothing the old bar emits while it is destroyed reaches
    // on_response.
    response_.disconnect();
    gtk_widget_destroy(bar_.get());
    bar_.reset();
}

void NoticeBar::show(const std::string& text, std::optional<std::filesystem::path> folder) {
    hide();
    folder_ = std::move(folder);
    GtkWidget* bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_INFO);
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), TRUE);
    GtkWidget* label = gtk_label_new(text.c_str());
    // Shortened in the middle, a long text keeps both its beginning and its end.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
    if (folder_) {
        gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Open Folder", kOpenFolder);
    }
    gtk_widget_set_valign(bar, GTK_ALIGN_END);
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    bar_ = platform::gtk::GObjectRef<GtkWidget>::retain(bar);
    response_ = platform::gtk::connect_signal(bar, "response", &on_response, this);
    gtk_overlay_add_overlay(overlay_.get(), bar);
    gtk_widget_show_all(bar);
    if (observer_) {
        observer_(text);
    }
}

void NoticeBar::on_response(GtkInfoBar*, gint response, gpointer self) {
    auto* notices = static_cast<NoticeBar*>(self);
    if (response == kOpenFolder && notices->folder_) {
        platform::gtk::OwnedError error;
        const platform::gtk::OwnedString uri(
            g_filename_to_uri(notices->folder_->c_str(), nullptr, error.out()));
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(notices->overlay_.get()));
        // A failed conversion skips the launch, and its message is still in error for the notice
        // below.
        const bool opened =
            uri && gtk_show_uri_on_window(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                          uri.get(), GDK_CURRENT_TIME, error.out());
        if (!opened) {
            // This replaces the bar whose response is being handled. Without the return, hide()
            // below would remove the new notice at once.
            notices->show(std::string("The folder could not be opened: ") + error.message(),
                          std::nullopt);
            return;
        }
    }
    notices->hide();
}

}  // namespace fendrel::window::gtk
