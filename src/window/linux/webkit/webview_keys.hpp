#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/linux/glib_owners.hpp"
#include "window/browser_keys.hpp"
#include "window/linux/webkit/find_bar.hpp"

// The browser's keyboard shortcuts in a web view: reload, back, forward, print and find. A key
// the page may keep for itself is the browser's only if the page leaves it unhandled; any other
// is the browser's before the page sees it.
namespace fendrel::window::gtk {

class WebkitWebview;

class WebviewKeys {
  public:
    // `owner` and `find_bar` outlive this; the owner's view is the one watched.
    WebviewKeys(const WebkitWebview& owner, FindBar& find_bar);
    WebviewKeys(const WebviewKeys&) = delete;
    WebviewKeys& operator=(const WebviewKeys&) = delete;
    ~WebviewKeys();

    // Carries out a browser command: a key's on the page, or one the find bar hands on.
    void run(BrowserCommand command);

  private:
    // Whether the page has had its turn at the key yet.
    enum class Turn { before_page, after_page };

    gboolean on_key_before_page(GtkWidget*, GdkEventKey* event);
    gboolean on_key_after_page(GtkWidget*, GdkEventKey* event);
    // Carries out the browser command of the key, if it has one and this is its turn.
    bool handle(const GdkEventKey& event, Turn turn);

    const WebkitWebview& owner_;
    FindBar& find_bar_;
    // Last: disconnected before anything the handlers read goes.
    std::vector<platform::gtk::SignalConnection> signals_;
};

}  // namespace fendrel::window::gtk
