/*
 * Gathers from the page bridge what one web view is created with. Each callback owns the handler
 * the bridge gave it and captures neither the bridge reference nor the labels. When called, it
 * passes the request or message on to that handler, wrapping a scheme's answer as the bridge's
 * responder.
 */
#include "app/webview_handlers.hpp"

#include <utility>

#include "bridge/names.hpp"

namespace fendrel::app {

window::WebviewHandlers webview_handlers(const bridge::PageBridge& bridge,
                                         const std::string& window_label,
                                         const std::string& webview_label,
                                         bridge::ContentProtocol protocol) {
    window::WebviewHandlers handlers;
    handlers.message_channel_script =
        std::string(bridge::ipc_object_script(bridge.platform().message_channel));
    // Only the text of each script is kept, in the order the bridge lists them.
    for (bridge::PageScript& script : bridge.page_scripts(window_label, webview_label, protocol)) {
        handlers.page_scripts.push_back(std::move(script.text));
    }
    handlers.schemes.push_back({std::string(bridge::kRequestSchemeName),
                                [handler = bridge.scheme_handler(webview_label)](
                                    base::HttpRequest request, window::SchemeAnswer answer) {
                                    handler.handle(std::move(request),
                                                   bridge::HttpResponder(std::move(answer)));
                                }});
    // Unlike the request scheme's handler, this one is obtained without a web view label, and its
    // entry names an explicit reach.
    handlers.schemes.push_back({std::string(bridge::kContentSchemeName),
                                [handler = bridge.content_handler()](base::HttpRequest request,
                                                                     window::SchemeAnswer answer) {
                                    handler.handle(std::move(request),
                                                   bridge::HttpResponder(std::move(answer)));
                                },
                                window::SchemeReach::own_documents});
    handlers.web_message = [handler =
                                bridge.message_handler(webview_label)](window::WebMessage message) {
        // A message with no sender still reaches the bridge, by a separate call that also takes
        // over the reply.
        if (message.sender) {
            handler.handle(message.text, *message.sender);
        } else {
            handler.handle_from_unnamed_sender(message.text, std::move(message.reply));
        }
    };
    return handlers;
}

}  // namespace fendrel::app
