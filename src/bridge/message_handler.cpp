#include "bridge/message_handler.hpp"

#include <variant>

#include "base/url.hpp"
#include "bridge/answer_script.hpp"
#include "bridge/names.hpp"

namespace fendrel::bridge {

namespace {

base::Error invalid(std::string text) {
    return base::Error("invalid IPC message: " + text);
}

base::Result<std::uint32_t> id_member(const nlohmann::json& message, const char* name) {
    auto found = message.find(name);
    if (found == message.end())
        return std::unexpected(invalid(std::string("missing field `") + name + "`"));
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > 0xFFFFFFFFu)
        return std::unexpected(
            invalid(std::string("field `") + name + "` must be an unsigned 32-bit integer"));
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

base::Result<std::string> text_member(const nlohmann::json& message, const char* name) {
    auto found = message.find(name);
    if (found == message.end())
        return std::unexpected(invalid(std::string("missing field `") + name + "`"));
    if (!found->is_string())
        return std::unexpected(invalid(std::string("field `") + name + "` must be a string"));
    return found->get<std::string>();
}

base::Result<void> read_options(const nlohmann::json& options, PageMessage& message) {
    if (!options.is_object())
        return std::unexpected(invalid("field `options` must be an object"));
    // null reads as absent, as the request scheme's carrier reads it.
    if (auto headers = options.find("headers"); headers != options.end() && !headers->is_null()) {
        if (!headers->is_object())
            return std::unexpected(invalid("field `options.headers` must be an object"));
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string())
                return std::unexpected(
                    invalid("header `" + name + "` in `options.headers` must be a string"));
            message.headers.append(name, value.get<std::string>());
        }
    }
    if (auto blocked = options.find("customProtocolIpcBlocked");
        blocked != options.end() && !blocked->is_null()) {
        if (!blocked->is_boolean())
            return std::unexpected(
                invalid("field `options.customProtocolIpcBlocked` must be a boolean"));
        message.custom_protocol_ipc_blocked = blocked->get<bool>();
    }
    return {};
}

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
            return answer_script(error, dump_json(failed->value));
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

base::Result<PageMessage> parse_page_message(std::string_view text) {
    nlohmann::json message;
    try {
        message = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(base::Error(e.what()));
    }
    if (!message.is_object())
        return std::unexpected(invalid("expected a JSON object"));

    PageMessage parsed;
    auto command = text_member(message, "cmd");
    if (!command)
        return std::unexpected(command.error());
    parsed.command = std::move(*command);
    auto callback = id_member(message, "callback");
    if (!callback)
        return std::unexpected(callback.error());
    parsed.callback = *callback;
    auto error = id_member(message, "error");
    if (!error)
        return std::unexpected(error.error());
    parsed.error = *error;
    if (auto options = message.find("options"); options != message.end()) {
        if (auto read = read_options(*options, parsed); !read)
            return std::unexpected(read.error());
    }
    auto payload = message.find("payload");
    if (payload == message.end())
        return std::unexpected(invalid("missing field `payload`"));
    parsed.payload = std::move(*payload);
    auto key = text_member(message, "__SOREL_INVOKE_KEY__");
    if (!key)
        return std::unexpected(key.error());
    parsed.invoke_key = std::move(*key);
    return parsed;
}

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
    // 1.
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(webview_label_);
    if (!webview)
        return;

    // 2. A message the shell cannot read only shows in the page's console.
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

    // 3.
    InvokeRequest request;
    request.command = std::move(message->command);
    request.callback = message->callback;
    request.error = message->error;
    request.url = std::move(*url);
    request.body = std::move(message->payload);
    request.headers = std::move(message->headers);
    request.invoke_key = std::move(message->invoke_key);

    // 4. Channels carry large answers, except to a page that cannot fetch them over the
    // request scheme, and never the channel's own data.
    const bool channel_allowed =
        request.command != kChannelFetchCommand && !message->custom_protocol_ipc_blocked;
    Responder responder(MessageReply{webview, channels_, webview_label_, request.callback,
                                     request.error, channel_allowed});
    dispatcher_->dispatch(std::move(request), std::move(responder),
                          WebviewLabels{webview->window_label(), webview->label()});
}

}  // namespace fendrel::bridge
