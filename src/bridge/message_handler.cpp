#include "bridge/message_handler.hpp"

#include <variant>

#include "base/url.hpp"
#include "bridge/answer_script.hpp"
#include "bridge/names.hpp"

namespace fendrel::bridge {

namespace {

// What the responder of one message needs to answer it in its page.
struct MessageReply {
    std::weak_ptr<bridge::Webview> webview;
    std::shared_ptr<ChannelDataQueue> channels;
    std::string webview_label;
    std::uint32_t callback;
    std::uint32_t error;
    bool channel_allowed;

    void operator()(InvokeAnswer answer) {
        const std::shared_ptr<bridge::Webview> target = webview.lock();
        if (!target)
            return;
        target->evaluate_script(script_for(std::move(answer)));
    }

    std::string script_for(InvokeAnswer answer) {
        if (auto* failed = std::get_if<ErrorAnswer>(&answer))
            return value_answer_script(error, failed->value);
        if (auto* json = std::get_if<JsonAnswer>(&answer)) {
            const bool container = json->text.starts_with('{') || json->text.starts_with('[');
            if (channel_allowed && container)
                return channel_send_script(*channels, webview_label, callback, std::move(*json));
            return answer_script(callback, json->text);
        }
        auto& bytes = std::get<BytesAnswer>(answer);
        if (channel_allowed)
            return channel_send_script(*channels, webview_label, callback, std::move(bytes));
        return answer_script(callback, bytes_as_json_array(bytes.bytes));
    }
};

}  // namespace

std::string console_error_script(std::string_view message) {
    return "console.error(" + dump_json(nlohmann::json(std::string(message))) + ")";
}

MessageHandler::MessageHandler(std::string webview_label,
                               std::shared_ptr<const Dispatcher> dispatcher,
                               std::shared_ptr<ChannelDataQueue> channels,
                               std::shared_ptr<const bridge::WindowRegistry> windows)
    : webview_label_(std::move(webview_label)),
      dispatcher_(std::move(dispatcher)),
      channels_(std::move(channels)),
      windows_(std::move(windows)) {}

void MessageHandler::handle(std::string_view text, std::string_view page_url) const {
    // A web view that has gone answers nothing.
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(webview_label_);
    if (!webview)
        return;

    // A message the shell cannot read only shows in the page's console.
    base::Result<PageMessage> message = parse_page_message(text);
    if (!message) {
        webview->evaluate_script(console_error_script(message.error().message()));
        return;
    }
    auto url = base::Url::parse(page_url);
    if (!url) {
        webview->evaluate_script(console_error_script(
            "the address of the page could not be read: " + url.error().message()));
        return;
    }

    // Every member named, so that no default body is made only to be replaced.
    InvokeRequest request{.command = std::move(message->command),
                          .callback = message->callback,
                          .error = message->error,
                          .url = std::move(*url),
                          .body = std::move(message->payload),
                          .headers = std::move(message->headers),
                          .invoke_key = std::move(message->invoke_key)};

    // Channels carry large answers, except to a page that cannot fetch them over the
    // request scheme, and never the channel's own data.
    const bool channel_allowed =
        request.command != kChannelFetchCommand && !message->custom_protocol_ipc_blocked;
    Responder responder(MessageReply{webview, channels_, webview_label_, request.callback,
                                     request.error, channel_allowed});
    dispatcher_->dispatch(std::move(request), std::move(responder),
                          WebviewLabels{webview->window_label(), webview->label()});
}

}  // namespace fendrel::bridge
