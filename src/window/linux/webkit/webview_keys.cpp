/*
 * Key presses on the web view become browser commands. Two handlers, one on each side of the
 * engine's own, share handle(), which picks the single turn in which a command may run. run() then
 * acts on the owner's view or passes find commands to the find bar, and can also be called without
 * a key.
 */
#include "window/linux/webkit/webview_keys.hpp"

#include "window/linux/webkit/key_chord.hpp"
#include "window/linux/webkit/webkit_webview.hpp"

namespace fendrel::window::gtk {

WebviewKeys::WebviewKeys(const WebkitWebview& owner, FindBar& find_bar)
    : owner_(owner), find_bar_(find_bar) {
    using platform::gtk::connect_member;
    using platform::gtk::HandlerOrder;
    // Before and after the engine's own handler, which hands every key to the page first: a key
    // the page leaves unhandled comes round again and reaches the second.
    WebKitWebView* view = owner.view();
    signals_.push_back(
        connect_member<&WebviewKeys::on_key_before_page>(view, "key-press-event", this));
    signals_.push_back(connect_member<&WebviewKeys::on_key_after_page>(
        view, "key-press-event", this, HandlerOrder::after_object));
}

WebviewKeys::~WebviewKeys() = default;

gboolean WebviewKeys::on_key_before_page(GtkWidget*, GdkEventKey* event) {
    return handle(*event, Turn::before_page) ? TRUE : FALSE;
}

gboolean WebviewKeys::on_key_after_page(GtkWidget*, GdkEventKey* event) {
    return handle(*event, Turn::after_page) ? TRUE : FALSE;
}

bool WebviewKeys::handle(const GdkEventKey& event, Turn turn) {
    const BrowserCommand command = browser_command(key_chord(event));
    // For a command the page may keep, the first handler returns false and the page gets the key.
    // If the key comes round again, it passes the first handler once more, which still declines,
    // and the second runs the command. Other commands run in the first handler, whose true return
    // ends the emission before the page sees the key.
    const Turn its_turn = page_may_keep(command) ? Turn::after_page : Turn::before_page;
    if (command == BrowserCommand::none || turn != its_turn) {
        return false;
    }
    run(command);
    return true;
}

void WebviewKeys::run(BrowserCommand command) {
    WebKitWebView* view = owner_.view();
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
            // The new operation comes with a reference that is ours: adopting it adds none, and it
            // is released at the end of this block.
            const auto print = platform::gtk::GObjectRef<WebKitPrintOperation>::adopt(
                webkit_print_operation_new(view));
            webkit_print_operation_run_dialog(print.get(), owner_.toplevel());
            break;
        }
        case BrowserCommand::find:
        case BrowserCommand::find_next:
        case BrowserCommand::find_previous:
            find_bar_.command(command);
            break;
        // handle() filters this out, but a direct caller may pass it; nothing happens.
        case BrowserCommand::none:
            break;
    }
}

}  // namespace fendrel::window::gtk
