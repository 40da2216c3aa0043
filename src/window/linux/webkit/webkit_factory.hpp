#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/linux/webkit/notice_bar.hpp"
#include "window/linux/webkit/web_context.hpp"
#include "window/linux/webkit/webkit_webview.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"

// Makes the web views of the application's windows on WebKitGTK, all in one engine context
// whose data lives in the application's data folder.
namespace fendrel::window::gtk {

struct WebkitFactorySetup {
    // Names the data and cache folders.
    std::string identifier;
    // The page bridge's handlers for one web view.
    std::function<WebviewHandlers(const std::string& window_label,
                                  const std::string& webview_label)>
        handlers_for;
    // A test build only.
    std::optional<WebContextSetup::TrustedCertificate> trusted_certificate;
    NoticeObserver notice_observer;
    LoadFailureObserver failure_observer;
};

class WebkitFactory final : public WebviewFactory {
  public:
    explicit WebkitFactory(WebkitFactorySetup setup) : setup_(std::move(setup)) {}

    base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest& request) override;

  private:
    WebkitFactorySetup setup_;
    std::unique_ptr<WebContext> context_;
};

}  // namespace fendrel::window::gtk
