#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/http.hpp"
#include "bridge/channel.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/page_message.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {

// The script that reports a message the shell could not read.
std::string console_error_script(std::string_view message);

// The web message channel of one web view: the fallback carrier, answered with scripts
// evaluated in the page.
class MessageHandler {
  public:
    MessageHandler(std::string webview_label, std::shared_ptr<const Dispatcher> dispatcher,
                   std::shared_ptr<ChannelDataQueue> channels,
                   std::shared_ptr<const bridge::WindowRegistry> windows);

    // Main thread. `page_url` is the address of the document that posted the text.
    void handle(std::string_view text, std::string_view page_url) const;

  private:
    std::string webview_label_;
    std::shared_ptr<const Dispatcher> dispatcher_;
    std::shared_ptr<ChannelDataQueue> channels_;
    std::shared_ptr<const bridge::WindowRegistry> windows_;
};

}  // namespace fendrel::bridge
