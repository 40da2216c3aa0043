#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/task_queue.hpp"
#include "window/shell_scheme.hpp"
#include "window/webview_factory.hpp"
#include "window/webview_handlers.hpp"

namespace fendrel::window::webview2 {

struct Webview2FactorySetup {
    // The result of the runtime check made at start-up.
    bool runtime_installed = false;
    // The application's identifier, which names the web view data folder.
    std::string identifier;
    // The application's handlers for a web view, by window and web view label.
    std::function<WebviewHandlers(const std::string& window_label, const std::string& webview_label,
                                  ContentProtocol protocol)>
        handlers_for;
    // The main thread's own queue, for work that outlives a web view's host window.
    std::shared_ptr<platform::win32::TaskQueue> main_thread_tasks;
};

// Makes every window's web view with WebView2: one web view per window, labelled as its window.
class Webview2Factory final : public WebviewFactory {
  public:
    explicit Webview2Factory(Webview2FactorySetup setup) : setup_(std::move(setup)) {}

    base::Result<std::shared_ptr<HostedWebview>> create(const WebviewRequest& request) override;

  private:
    Webview2FactorySetup setup_;
};

}  // namespace fendrel::window::webview2
