#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/glib_owners.hpp"

// A line of news for the user over the bottom edge of the page (a download that finished or
// failed), with a button that opens the folder it concerns and one that closes it. A new notice
// replaces the one shown.
namespace fendrel::window::gtk {

// Hears of every notice shown; a test build's observer, empty in the product.
using NoticeObserver = std::function<void(std::string_view text)>;

class NoticeBar {
  public:
    NoticeBar(GtkOverlay* overlay, NoticeObserver observer);
    NoticeBar(const NoticeBar&) = delete;
    NoticeBar& operator=(const NoticeBar&) = delete;
    ~NoticeBar();

    void show(const std::string& text, std::optional<std::filesystem::path> folder);

  private:
    static void on_response(GtkInfoBar* bar, gint response, gpointer self);
    void hide();

    platform::gtk::GObjectRef<GtkOverlay> overlay_;
    platform::gtk::GObjectRef<GtkWidget> bar_;
    std::optional<std::filesystem::path> folder_;
    NoticeObserver observer_;
    platform::gtk::SignalConnection response_;  // last: goes before what its handler reads
};

}  // namespace fendrel::window::gtk
