#pragma once

#include <string>

#include "bridge/page_bridge.hpp"
#include "window/webview_handlers.hpp"

namespace fendrel::app {

// The handlers the web view of `webview_label` (in window `window_label`) is created with: the
// page bridge's channel object and scripts, the request scheme "ipc" and the content scheme
// "sorel" served as `protocol`, and the web message carrier. No navigation rule and no page-load
// handler: no module of this program has one.
window::WebviewHandlers webview_handlers(const bridge::PageBridge& bridge,
                                         const std::string& window_label,
                                         const std::string& webview_label,
                                         bridge::ContentProtocol protocol);

}  // namespace fendrel::app
