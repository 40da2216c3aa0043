/*
 * Builds the find bar as an overlay on the page and drives WebKit's find controller from it.
 * Typing leads to search(), which sets query_ and starts both a search and a count; the controller
 * answers later through signals that set the status text and the entry's error style. Enter, F3
 * and the arrow buttons go through step(), which relies on query_ matching the entry. Closing the
 * bar ends in on_mode_changed, which empties query_ so that late answers are dropped.
 */
#include "window/linux/webkit/find_bar.hpp"

#include "window/find_text.hpp"
#include "window/linux/webkit/key_chord.hpp"

namespace fendrel::window::gtk {

namespace {

using platform::gtk::connect_signal;
using platform::gtk::GObjectRef;

// Shared by the search and the count, so that the number shown fits the matches the user steps
// through.
constexpr auto kFindOptions = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) |
                              static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);

GtkWidget* icon_button(const char* icon, const char* tooltip) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, tooltip);
    // A click leaves the focus in the entry, so on_entry_key goes on receiving Enter, Escape and
    // F3.
    gtk_widget_set_can_focus(button, FALSE);
    return button;
}

}  // namespace

// Everything but find_previous counts as next; the callers pass only the two F3 commands.
FindBar::Direction FindBar::direction_of(BrowserCommand command) {
    return command == BrowserCommand::find_previous ? Direction::previous : Direction::next;
}

FindBar::FindBar(GtkOverlay* overlay, WebKitWebView* view,
                 std::function<void(BrowserCommand)> other_keys, FindObserver observer)
    : view_(GObjectRef<WebKitWebView>::retain(view)),
      finder_(GObjectRef<WebKitFindController>::retain(webkit_web_view_get_find_controller(view))),
      other_keys_(std::move(other_keys)),
      observer_(std::move(observer)) {
    GtkWidget* bar = gtk_search_bar_new();
    gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar), TRUE);
    GtkWidget* entry = gtk_search_entry_new();
    // A paste of megabytes is cut as it goes in, before anything is searched.
    gtk_entry_set_max_length(GTK_ENTRY(entry), static_cast<gint>(kMaxFindCharacters));
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 30);
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), "Find in page");
    GtkWidget* previous = icon_button("go-up-symbolic", "Previous match (Shift+Enter)");
    GtkWidget* next = icon_button("go-down-symbolic", "Next match (Enter)");
    GtkWidget* status = gtk_label_new("");
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_add(GTK_CONTAINER(row), entry);
    gtk_container_add(GTK_CONTAINER(row), previous);
    gtk_container_add(GTK_CONTAINER(row), next);
    gtk_container_add(GTK_CONTAINER(row), status);
    gtk_container_add(GTK_CONTAINER(bar), row);
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
    // Own references keep these widgets valid for the handlers and methods, even if the overlay
    // drops them first.
    bar_ = GObjectRef<GtkWidget>::retain(bar);
    entry_ = GObjectRef<GtkWidget>::retain(entry);
    status_ = GObjectRef<GtkWidget>::retain(status);
    gtk_overlay_add_overlay(overlay, bar);
    gtk_widget_show_all(bar);
    // Hidden while closed: a search bar once shown and closed again still paints a strip of its
    // background over the top of the page.
    gtk_widget_hide(bar);

    // Connected last, so no handler runs before the members it reads are set.
    signals_.push_back(connect_signal(entry, "search-changed", &on_search_changed, this));
    signals_.push_back(connect_signal(entry, "key-press-event", &on_entry_key, this));
    signals_.push_back(connect_signal(bar, "notify::search-mode-enabled", &on_mode_changed, this));
    signals_.push_back(connect_signal(previous, "clicked", &on_previous_clicked, this));
    signals_.push_back(connect_signal(next, "clicked", &on_next_clicked, this));
    signals_.push_back(connect_signal(finder_.get(), "counted-matches", &on_counted, this));
    signals_.push_back(connect_signal(finder_.get(), "failed-to-find-text", &on_not_found, this));
}

FindBar::~FindBar() = default;

void FindBar::command(BrowserCommand command) {
    switch (command) {
        case BrowserCommand::find:
            open();
            break;
        case BrowserCommand::find_next:
        case BrowserCommand::find_previous:
            // With the bar closed, the key opens it on the text last searched for.
            if (!shown()) {
                open();
            } else {
                step(direction_of(command));
            }
            break;
        default:
            break;
    }
}

void FindBar::document_loaded() {
    // Highlight and count belong to the document that went away. A closed bar or an empty query
    // has nothing to renew.
    if (shown() && !query_.empty()) {
        search();
    }
}

bool FindBar::shown() const {
    return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_.get())) != FALSE;
}

void FindBar::open() {
    if (!shown()) {
        // Closing hid the widget, so it is shown again before the search mode reveals its content.
        // Switching the mode also runs on_mode_changed, which reports the open bar.
        gtk_widget_show(bar_.get());
        gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_.get()), TRUE);
    }
    // Focused, the entry selects its text: typing replaces it.
    gtk_widget_grab_focus(entry_.get());
    // Closing emptied query_ but left the text in the entry, so reopening searches that text
    // again. A bar already open on a query keeps its place among the matches.
    if (query_.empty()) {
        search();
    }
}

void FindBar::search() {
    query_ = find_query(gtk_entry_get_text(GTK_ENTRY(entry_.get())));
    WebKitFindController* finder = finder_.get();
    // An emptied entry ends the search and also removes what the last one left: highlight, error
    // style and status.
    if (query_.empty()) {
        webkit_find_controller_search_finish(finder);
        gtk_style_context_remove_class(gtk_widget_get_style_context(entry_.get()), "error");
        set_status("");
        return;
    }
    // The search highlights and selects a match, while the total comes separately through
    // "counted-matches". Both stop at kMaxFindMatches.
    webkit_find_controller_search(finder, query_.c_str(), kFindOptions, kMaxFindMatches);
    webkit_find_controller_count_matches(finder, query_.c_str(), kFindOptions, kMaxFindMatches);
}

// GtkSearchEntry holds "search-changed" back until typing pauses, so query_ may still be "ca" when
// the entry reads "cat". Enter then searches for "cat" and does not step through the matches of
// "ca".
void FindBar::step(Direction direction) {
    // Enter may come before the entry has said that its text changed.
    if (find_query(gtk_entry_get_text(GTK_ENTRY(entry_.get()))) != query_) {
        // A fresh search selects a match by itself, so no step follows it.
        search();
        return;
    }
    if (query_.empty()) {
        return;
    }
    if (direction == Direction::previous) {
        webkit_find_controller_search_previous(finder_.get());
    } else {
        webkit_find_controller_search_next(finder_.get());
    }
}

void FindBar::set_status(std::string status) {
    GtkLabel* label = GTK_LABEL(status_.get());
    // An unchanged text is not reported again, so the observer hears of changes only.
    if (status == gtk_label_get_text(label)) {
        return;
    }
    gtk_label_set_text(label, status.c_str());
    report();
}

void FindBar::report() const {
    if (observer_) {
        observer_(shown(), gtk_label_get_text(GTK_LABEL(status_.get())));
    }
}

void FindBar::on_search_changed(GtkSearchEntry*, gpointer self) {
    static_cast<FindBar*>(self)->search();
}

gboolean FindBar::on_entry_key(GtkWidget* entry, GdkEventKey* event, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    switch (event->keyval) {
        case GDK_KEY_Escape:
            // Only the mode is switched here; on_mode_changed does the cleaning up, as it does for
            // the close button.
            gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar->bar_.get()), FALSE);
            return TRUE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            bar->step((event->state & GDK_SHIFT_MASK) != 0 ? Direction::previous : Direction::next);
            return TRUE;
        default:
            break;
    }
    // Ordinary typing gives the command none, and the FALSE returned for it lets the entry handle
    // the key.
    const BrowserCommand command = browser_command(key_chord(*event));
    switch (command) {
        case BrowserCommand::none:
            return FALSE;
        case BrowserCommand::find:
            // The bar is already open with the focus in it, so Ctrl+F selects the whole text for
            // replacing.
            gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
            return TRUE;
        case BrowserCommand::find_next:
        case BrowserCommand::find_previous:
            bar->step(direction_of(command));
            return TRUE;
        // The key is consumed even when other_keys_ is empty, so the entry does not act on it.
        default:
            if (bar->other_keys_) {
                bar->other_keys_(command);
            }
            return TRUE;
    }
}

void FindBar::on_mode_changed(GObject*, GParamSpec*, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    // The property notifies on opening too; only closing needs the clean-up.
    if (!bar->shown()) {
        // Closed by Escape or its button: the highlight goes and the page has the keys again;
        // the text stays for F3.
        webkit_find_controller_search_finish(bar->finder_.get());
        // An empty query_ makes on_counted ignore a count still on its way, and makes the next
        // open() search again.
        bar->query_.clear();
        gtk_style_context_remove_class(gtk_widget_get_style_context(bar->entry_.get()), "error");
        // Set directly, since set_status() would report once here and the call below a second
        // time.
        gtk_label_set_text(GTK_LABEL(bar->status_.get()), "");
        gtk_widget_hide(bar->bar_.get());
        gtk_widget_grab_focus(GTK_WIDGET(bar->view_.get()));
    }
    bar->report();
}

void FindBar::on_previous_clicked(GtkButton*, gpointer self) {
    static_cast<FindBar*>(self)->step(Direction::previous);
}

void FindBar::on_next_clicked(GtkButton*, gpointer self) {
    static_cast<FindBar*>(self)->step(Direction::next);
}

void FindBar::on_counted(WebKitFindController*, guint matches, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    // A count that comes after the search was given up tells nothing.
    if (bar->query_.empty()) {
        return;
    }
    GtkStyleContext* style = gtk_widget_get_style_context(bar->entry_.get());
    if (matches == 0) {
        gtk_style_context_add_class(style, "error");
    } else {
        gtk_style_context_remove_class(style, "error");
    }
    bar->set_status(find_status(matches));
}

void FindBar::on_not_found(WebKitFindController* finder, gpointer self) {
    // Handled as a count of zero. If the count itself also arrives as zero, set_status() sees the
    // same text and reports nothing more.
    on_counted(finder, 0, self);
}

}  // namespace fendrel::window::gtk
