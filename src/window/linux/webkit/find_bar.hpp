#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/glib_owners.hpp"
#include "window/browser_keys.hpp"

// The find bar over the top of the page: the page is searched as the user types (any case,
// round from the end to the start), the bar tells how many matches there are, Enter and F3 go to
// the next one, Shift with either to the one before, Escape closes it and takes the highlight
// away.
namespace fendrel::window::gtk {

// Hears of the bar as the user sees it: whether it shows and the count it tells; a test build's
// observer, empty in the product.
using FindObserver = std::function<void(bool shown, std::string_view status)>;

class FindBar {
  public:
    // `other_keys` carries out the browser's other shortcuts pressed while the bar has the focus.
    FindBar(GtkOverlay* overlay, WebKitWebView* view,
            std::function<void(BrowserCommand)> other_keys, FindObserver observer);
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;
    ~FindBar();

    // Ctrl+F, F3 or Shift+F3 pressed on the page: opens the bar, or goes to the next or the
    // previous match of the text already searched for.
    void command(BrowserCommand command);
    // The view shows a new document: an open bar searches it afresh.
    void document_loaded();

  private:
    bool shown() const;
    void open();
    void search();
    enum class Direction { next, previous };
    // Goes to the next or the previous match.
    void step(Direction direction);
    // F3 goes to the next match, Shift+F3 to the previous one.
    static Direction direction_of(BrowserCommand command);
    void set_status(std::string status);
    void report() const;

    static void on_search_changed(GtkSearchEntry* entry, gpointer self);
    static gboolean on_entry_key(GtkWidget* entry, GdkEventKey* event, gpointer self);
    static void on_mode_changed(GObject* bar, GParamSpec* property, gpointer self);
    static void on_previous_clicked(GtkButton* button, gpointer self);
    static void on_next_clicked(GtkButton* button, gpointer self);
    static void on_counted(WebKitFindController* finder, guint matches, gpointer self);
    static void on_not_found(WebKitFindController* finder, gpointer self);

    platform::gtk::GObjectRef<WebKitWebView> view_;
    platform::gtk::GObjectRef<WebKitFindController> finder_;
    platform::gtk::GObjectRef<GtkWidget> bar_;
    platform::gtk::GObjectRef<GtkWidget> entry_;
    platform::gtk::GObjectRef<GtkWidget> status_;
    std::function<void(BrowserCommand)> other_keys_;
    FindObserver observer_;
    // The text searched for, as cut to its limit; empty while nothing is.
    std::string query_;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
