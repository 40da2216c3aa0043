#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/http.hpp"
#include "bridge/channel.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/frame_reply.hpp"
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
                   std::shared_ptr<const bridge::WindowRegistry> windows,
                   DiagnosticSink diagnostics = write_diagnostic_line);

    // Main thread. `page_url` is the address of the document that posted the text, as the
    // engine names it; answers are scripts evaluated in the web view.
    void handle(std::string_view text, std::string_view page_url) const;

    // Main thread. A text whose sender the engine does not name: the request counts as remote,
    // and its answer is the reply to the frame that posted it.
    void handle_from_unnamed_sender(std::string_view text, FrameReply reply) const;

  private:
    // The message read, or nothing when it was dropped or only reported.
    std::optional<PageMessage> read(std::string_view text,
                                    const std::function<void(std::string)>& report_error) const;

    std::string webview_label_;
    std::shared_ptr<const Dispatcher> dispatcher_;
    std::shared_ptr<ChannelDataQueue> channels_;
    std::shared_ptr<const bridge::WindowRegistry> windows_;
    DiagnosticSink diagnostics_;
};

}  // namespace fendrel::bridge
