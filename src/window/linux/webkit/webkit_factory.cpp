/*
 * Creates web views on demand and, with the first of them, the engine context they all share. Each
 * call asks for the view's handlers before anything else, since the context needs the scheme names
 * found in them.
 */
#include "window/linux/webkit/webkit_factory.hpp"

#include "window/linux/webkit/webkit_webview.hpp"
#include "window/shell_scheme.hpp"

namespace fendrel::window::gtk {

base::Result<std::shared_ptr<HostedWebview>> WebkitFactory::create(const WebviewRequest& request) {
    // The request holds the window weakly, so it may have closed by now; the lock keeps it alive
    // for the rest of the call.
    const std::shared_ptr<WebviewHost> host = request.host.lock();
    if (!host) {
        return std::unexpected(base::Error("the window of the web view is gone"));
    }
    WebviewHandlers handlers = setup_.handlers_for
                                   ? setup_.handlers_for(host->label(), request.config.label)
                                   : WebviewHandlers{};
    // Only the first view's handlers decide which schemes are registered; a name that first
    // appears with a later view is not added.
    if (!context_) {
        // The schemes are the engine context's, registered once, before any page loads.
        WebContextSetup context_setup{.data_folder = web_data_folder(setup_.identifier),
                                      .cache_folder = web_cache_folder(setup_.identifier),
                                      .schemes = {},
                                      .trusted_certificate = setup_.trusted_certificate};
        for (const ShellScheme& scheme : handlers.schemes) {
            context_setup.schemes.push_back({scheme.name, scheme.reach});
        }
        auto context = WebContext::create(context_setup);
        if (!context) {
            return std::unexpected(context.error());
        }
        // Stored only on success, so after a failure the next call tries again.
        context_ = std::move(*context);
    }
    auto webview = WebkitWebview::create(*context_, request, std::move(handlers),
                                         custom_scheme_navigation_address(request.config.url),
                                         setup_.observers);
    if (!webview) {
        return std::unexpected(webview.error());
    }
    return std::shared_ptr<HostedWebview>(std::move(*webview));
}

}  // namespace fendrel::window::gtk
