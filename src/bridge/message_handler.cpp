/*
 * Turns texts posted over a web view's message channel into requests for the dispatcher, and
 * carries each answer back to the page. Both entry points take the same steps: find the web view
 * by label, read the text, build an InvokeRequest, then dispatch it with a responder that knows
 * the way back. They differ in that way back: one evaluates scripts in the web view, the other
 * uses up a single reply to the posting frame. A text that cannot be read ends before dispatch, so
 * no command runs for it.
 */
#include "bridge/message_handler.hpp"

#include <utility>
#include <variant>

#include "base/page_limits.hpp"
#include "base/url.hpp"
#include "bridge/answer_script.hpp"
#include "bridge/names.hpp"

namespace fendrel::bridge {

namespace {

// What the responder of one message needs to answer it in its page.
struct MessageReply {
    // Held weakly, so a command that answers late does not keep a closed web view alive; its
    // answer is dropped instead.
    std::weak_ptr<bridge::Webview> webview;
    std::shared_ptr<ChannelDataQueue> channels;
    std::string webview_label;
    std::uint32_t callback;
    std::uint32_t error;
    // Decided once, while the request is still whole, because the command name it depends on is
    // moved away before the answer comes.
    bool channel_allowed;

    void operator()(InvokeAnswer answer) {
        const std::shared_ptr<bridge::Webview> target = webview.lock();
        if (!target) {
            return;
        }
        target->evaluate_script(script_for(std::move(answer)));
    }

    // Picks one of the page's two callbacks and a carrier. A failure goes to `error` and is
    // written into the script whatever its size; a success goes to `callback`, through the channel
    // queue where that is allowed and inline otherwise.
    std::string script_for(InvokeAnswer answer) {
        if (auto* failed = std::get_if<ErrorAnswer>(&answer)) {
            return value_answer_script(error, failed->value);
        }
        if (auto* json = std::get_if<JsonAnswer>(&answer)) {
            // The first character alone decides: `{"a":1}` and `[1,2]` may go through the channel,
            // while `42`, `"text"` and `null` are written straight into the script. A text with
            // leading white space would count as no container.
            const bool container = json->text.starts_with('{') || json->text.starts_with('[');
            if (channel_allowed && container) {
                return channel_send_script(*channels, webview_label, callback, std::move(*json));
            }
            return answer_script(callback, json->text);
        }
        // std::get throws when the answer holds some other kind, so a new alternative of
        // InvokeAnswer needs its own branch above this line.
        auto& bytes = std::get<BytesAnswer>(answer);
        if (channel_allowed) {
            return channel_send_script(*channels, webview_label, callback, std::move(bytes));
        }
        return answer_script(callback, bytes_as_json_array(bytes.bytes));
    }
};

}  // namespace

// Writing the message as a JSON string keeps its quotes and line breaks inside the literal: `bad
// "x"` becomes `console.error("bad \"x\"")`.
std::string console_error_script(std::string_view message) {
    return "console.error(" + dump_json(nlohmann::json(std::string(message))) + ")";
}

MessageHandler::MessageHandler(std::string webview_label,
                               std::shared_ptr<const Dispatcher> dispatcher,
                               std::shared_ptr<ChannelDataQueue> channels,
                               std::shared_ptr<const bridge::WindowRegistry> windows,
                               DiagnosticSink diagnostics)
    : webview_label_(std::move(webview_label)),
      dispatcher_(std::move(dispatcher)),
      channels_(std::move(channels)),
      windows_(std::move(windows)),
      diagnostics_(std::move(diagnostics)) {}

// The size is checked before parsing, so an oversized text costs no parse. The callers see the
// same empty result for both failures and must stop there; `report_error` runs at most once, and
// only for a text that failed to parse.
std::optional<PageMessage> MessageHandler::read(
    std::string_view text, const std::function<void(std::string)>& report_error) const {
    // A page cannot make the shell parse without bound; nothing reaches the page, as a message
    // that large says more about the page than about any request.
    if (text.size() > base::kMaxPageData) {
        diagnostics_(base::oversized_message_line(text.size()));
        return std::nullopt;
    }
    // A message the shell cannot read only shows in the page's console.
    base::Result<PageMessage> message = parse_page_message(text);
    if (!message) {
        report_error(message.error().message());
        return std::nullopt;
    }
    return std::move(*message);
}

void MessageHandler::handle(std::string_view text, std::string_view page_url) const {
    // A web view that has gone answers nothing.
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(webview_label_);
    if (!webview) {
        return;
    }

    const auto to_console = [&webview](std::string error) {
        webview->evaluate_script(console_error_script(error));
    };
    std::optional<PageMessage> message = read(text, to_console);
    if (!message) {
        return;
    }
    // Without a readable address there is no request: the page gets a console line, and its
    // callbacks are not called.
    auto url = base::Url::parse(page_url);
    if (!url) {
        to_console("the address of the page could not be read: " + url.error().message());
        return;
    }

    // Every member named, so that no default body is made only to be replaced.
    InvokeRequest request{.command = std::move(message->command),
                          .callback = message->callback,
                          .error = message->error,
                          .url = std::move(*url),
                          .sender = Sender::named,
                          .body = std::move(message->payload),
                          .headers = std::move(message->headers),
                          .invoke_key = std::move(message->invoke_key)};

    // Channels carry large answers, except to a page that cannot fetch them over the
    // request scheme, and never the channel's own data.
    const bool channel_allowed =
        request.command != kChannelFetchCommand && !message->custom_protocol_ipc_blocked;
    // Built before the dispatch below, which moves the request away; the callback ids have to be
    // copied out of it first.
    Responder responder(MessageReply{webview, channels_, webview_label_, request.callback,
                                     request.error, channel_allowed});
    dispatcher_->dispatch(std::move(request), std::move(responder),
                          WebviewLabels{webview->window_label(), webview->label()});
}

void MessageHandler::handle_from_unnamed_sender(std::string_view text, FrameReply reply) const {
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(webview_label_);
    // Without a reply there is no way to answer, so the text is dropped before it is read and its
    // command never runs.
    if (!webview || !reply) {
        return;
    }

    // The exchange empties `reply` before calling it, so the frame cannot be answered a second
    // time through it. This happens only when reading fails, and the method then returns before
    // `reply` is moved into the responder.
    const auto to_console = [&reply](std::string error) {
        std::exchange(reply, nullptr)(console_error_reply(error));
    };
    std::optional<PageMessage> message = read(text, to_console);
    if (!message) {
        return;
    }

    // The address is left empty, and Sender::unnamed marks that as intended, so the request does
    // not pass for one whose page was identified.
    InvokeRequest request{.command = std::move(message->command),
                          .callback = message->callback,
                          .error = message->error,
                          .url = {},
                          .sender = Sender::unnamed,
                          .body = std::move(message->payload),
                          .headers = std::move(message->headers),
                          .invoke_key = std::move(message->invoke_key)};
    // The reply carries any answer whole, so no channel is needed.
    Responder responder([reply = std::move(reply), callback = request.callback,
                         error = request.error](InvokeAnswer answer) mutable {
        // Moving the reply out uses it up, which is why the lambda is mutable and serves one
        // answer only.
        std::move(reply)(frame_reply(std::move(answer), callback, error));
    });
    dispatcher_->dispatch(std::move(request), std::move(responder),
                          WebviewLabels{webview->window_label(), webview->label()});
}

}  // namespace fendrel::bridge
