/*
 * Turns a window's web view request into the setup for an EmbeddedWebview, combining the request's
 * label and scheme choice with the application-wide values given to the factory, and passes a
 * creation error on unchanged.
 */
#include "window/win32/webview2/webview2_factory.hpp"

#include "window/win32/webview2/embedded_webview.hpp"

namespace fendrel::window::webview2 {

base::Result<std::shared_ptr<HostedWebview>> Webview2Factory::create(
    const WebviewRequest& request) {
    const std::string& label = request.config.label;
    const ContentProtocol protocol =
        request.config.use_https_scheme ? ContentProtocol::https : ContentProtocol::http;
    EmbeddedWebviewSetup setup;
    setup.label = label;
    setup.identifier = setup_.identifier;
    setup.runtime_installed = setup_.runtime_installed;
    setup.protocol = protocol;
    setup.main_thread_tasks = setup_.main_thread_tasks;
    // Calling an empty std::function would throw, so without it the setup keeps its default
    // handlers. The label is passed twice because window and web view share it.
    if (setup_.handlers_for) {
        setup.handlers = setup_.handlers_for(label, label, protocol);
    }
    auto created = EmbeddedWebview::create(request.config, request.host, std::move(setup));
    if (!created) {
        return std::unexpected(std::move(created.error()));
    }
    return std::shared_ptr<HostedWebview>(std::move(*created));
}

}  // namespace fendrel::window::webview2
