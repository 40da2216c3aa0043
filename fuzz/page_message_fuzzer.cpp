// The web message channel's handler, fed a page address and a posted text: a text the shell
// cannot read gets exactly one console error; a wrong invoke key gets nothing but its diagnostic
// line; every other message gets exactly one script, either an answer to one of its callbacks or
// the order to fetch parked channel data, whose entry is then in the queue. Every value written
// into a script is well-formed JSON (so no page text can break out of it), remote pages reach
// nothing but the channel's fetch, and what the echo module answers arrives unchanged. The quick
// message reader reads every text it takes exactly as the general reader does.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/url.hpp"
#include "bridge/answer_script.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/names.hpp"
#include "bridge/page_message.hpp"
#include "support/bridge_harness.hpp"
#include "support/check.hpp"
#include "support/framing.hpp"
#include "support/json_depth.hpp"

namespace fendrel::fuzz {
namespace {

// Tested at the front of a script only, because a fetch script also contains a runCallback call
// further on.
constexpr std::string_view kRunCallback = "window.__SOREL_INTERNALS__.runCallback(";
constexpr std::string_view kFetchStart = "window.__SOREL_INTERNALS__.invoke('";

// Reads a decimal id at the front of `text` and removes it.
std::optional<std::uint32_t> take_id(std::string_view& text) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Ten digits are enough for 4294967295 and cannot overflow 64 bits. 4294967296 is refused by
    // the range test, and an eleventh digit stays in the text, where the caller's check of what
    // follows the id fails on it. On refusal the text is left as it was.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 10) {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return static_cast<std::uint32_t>(value);
}

// The text inside JSON.parse('...'), unescaped; none when a quote is left unescaped.
std::optional<std::string> unescape_single_quoted(std::string_view literal) {
    std::string out;
    out.reserve(literal.size());
    for (std::size_t i = 0; i < literal.size(); ++i) {
        // A bare quote would end the JavaScript literal early and let the rest run as code.
        if (literal[i] == '\'') {
            return std::nullopt;
        }
        if (literal[i] == '\\') {
            if (++i == literal.size() || (literal[i] != '\\' && literal[i] != '\'')) {
                return std::nullopt;
            }
        }
        out += literal[i];
    }
    return out;
}

// The value of an answer: plain JSON, JSON.parse of a literal, or a byte buffer.
struct DeliveredValue {
    nlohmann::json json;
    // Byte buffers are held as an array of numbers, so the bytes 1, 2 and the JSON value [1,2]
    // differ only in this flag.
    bool bytes = false;
};

// The two wrapped forms are tried first. Neither opening can begin a JSON value, so a wrapper with
// the wrong ending falls through to the plain parse and is refused there.
std::optional<DeliveredValue> read_value(std::string_view value) {
    constexpr std::string_view kParseOpen = "JSON.parse('", kParseClose = "')";
    constexpr std::string_view kBytesOpen = "new Uint8Array(", kBytesClose = ").buffer";
    if (value.starts_with(kParseOpen) && value.ends_with(kParseClose)) {
        auto text = unescape_single_quoted(
            value.substr(kParseOpen.size(), value.size() - kParseOpen.size() - kParseClose.size()));
        // The wrapper is accepted only around an object or array longer than the threshold,
        // measured after unescaping; a short or scalar value inside JSON.parse counts as
        // malformed.
        if (!text || text->size() <= bridge::kParseWrapThreshold ||
            !(text->starts_with('{') || text->starts_with('['))) {
            return std::nullopt;
        }
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_discarded()) {
            return std::nullopt;
        }
        return DeliveredValue{std::move(json), false};
    }
    if (value.starts_with(kBytesOpen) && value.ends_with(kBytesClose)) {
        auto json = nlohmann::json::parse(
            value.substr(kBytesOpen.size(), value.size() - kBytesOpen.size() - kBytesClose.size()),
            nullptr, false);
        // A failed parse gives a discarded value, which is not an array either, so this test
        // covers both cases.
        if (!json.is_array()) {
            return std::nullopt;
        }
        for (const auto& element : json) {
            // Uint8Array would turn 256 into 0 without an error, so the range is checked here.
            // Negative and fractional numbers are not of the unsigned kind and fail as well.
            if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) {
                return std::nullopt;
            }
        }
        return DeliveredValue{std::move(json), true};
    }
    auto json = nlohmann::json::parse(value, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return DeliveredValue{std::move(json), false};
}

// Gives the same form that read_value gives for a byte buffer, so the two compare directly.
// Starting from array() makes empty bytes [] and not null.
nlohmann::json bytes_json(const base::Bytes& bytes) {
    nlohmann::json array = nlohmann::json::array();
    for (std::uint8_t byte : bytes) {
        array.push_back(byte);
    }
    return array;
}

// What one script delivered, and to which callback.
struct Delivery {
    std::uint32_t callback;
    DeliveredValue value;
    // True when the value came out of the channel queue instead of the script itself.
    bool parked = false;
};

// The caller has already matched kRunCallback at the front, so the prefix can be cut off
// unchecked.
Delivery read_answer_script(std::string_view script) {
    std::string_view rest = script.substr(kRunCallback.size());
    const auto id = take_id(rest);
    FENDREL_FUZZ_CHECK(id && rest.starts_with(", ") && rest.ends_with(")"),
                       "malformed answer script: " + printable(script));
    // Drops the comma and space in front and the bracket behind. For runCallback(7, null) the rest
    // is ", null)", seven characters, and substr(2, 4) leaves null.
    auto value = read_value(rest.substr(2, rest.size() - 3));
    FENDREL_FUZZ_CHECK(value.has_value(),
                       "answer value is not a well-formed value: " + printable(script));
    return Delivery{*id, std::move(*value)};
}

// Follows the script as the page would: reads the data id, takes that entry from the queue for
// this web view, and returns it with the callback named in the then() part.
Delivery read_fetch_script(std::string_view script, BridgeHarness& harness) {
    // The data id is between the header name's quotes; the rest must be the exact script.
    const std::string head = std::string(kFetchStart) + std::string(bridge::kChannelFetchCommand) +
                             "', null, { headers: { '" + std::string(bridge::kChannelIdHeader) +
                             "': '";
    FENDREL_FUZZ_CHECK(script.starts_with(head), "malformed fetch script: " + printable(script));
    std::string_view rest = script.substr(head.size());
    const auto data_id = take_id(rest);
    const std::string middle = "' } }).then((response) => window.__SOREL_INTERNALS__.runCallback(";
    FENDREL_FUZZ_CHECK(data_id && rest.starts_with(middle),
                       "malformed fetch script: " + printable(script));
    rest.remove_prefix(middle.size());
    const auto callback = take_id(rest);
    // Compared as a whole, so nothing may follow the expected ending.
    FENDREL_FUZZ_CHECK(callback && rest == ", response)).catch(console.error)",
                       "malformed fetch script: " + printable(script));

    // Taking the entry also matters to the caller, which ends by checking that the queue is empty.
    auto data = harness.channels().take(*data_id, kWebviewLabel);
    FENDREL_FUZZ_CHECK(data.has_value(), "fetch script names data that is not parked");
    if (auto* json = std::get_if<bridge::JsonAnswer>(&*data)) {
        // A value exactly at the limit may already be parked. No upper limit is put on answer
        // scripts, since a large value has to come that way when parking is off.
        FENDREL_FUZZ_CHECK(json->text.size() >= bridge::kDirectJsonLimit, "small JSON was parked");
        auto value = nlohmann::json::parse(json->text, nullptr, false);
        FENDREL_FUZZ_CHECK(!value.is_discarded(), "parked JSON is not JSON");
        return Delivery{*callback, {std::move(value), false}, true};
    }
    const auto& bytes = std::get<bridge::BytesAnswer>(*data).bytes;
    FENDREL_FUZZ_CHECK(bytes.size() >= bridge::kDirectBytesLimit, "small bytes were parked");
    return Delivery{*callback, {bytes_json(bytes), true}, true};
}

// Checks one delivered answer against the message that asked for it: first the callback, then
// whether parking was permitted, then what a remote page may see, and last the content of the
// echoes.
void check_delivery(const Delivery& delivery, const bridge::PageMessage& message,
                    const base::Url& page, BridgeHarness& harness) {
    const bool fetch = message.command == bridge::kChannelFetchCommand;
    // If the answer to a fetch were parked too, the page would only be told to fetch again. The
    // message's own flag turns parking off for the other commands.
    const bool channel_allowed = !fetch && !message.custom_protocol_ipc_blocked;
    FENDREL_FUZZ_CHECK(delivery.callback == message.callback || delivery.callback == message.error,
                       "answer went to callback " + std::to_string(delivery.callback));
    FENDREL_FUZZ_CHECK(channel_allowed || !delivery.parked, "parked although channels are off");

    const bool remote = !is_local_page(page);
    // Two separate judgements of the page, the fuzzer's is_local_page and the bridge's classifier,
    // have to agree before the remote rules below mean anything.
    FENDREL_FUZZ_CHECK(
        remote == std::holds_alternative<bridge::RemoteOrigin>(harness.origins().classify(page)),
        "page " + printable(page.href()) + " classified wrongly");
    // The fetch command is the one exception for remote pages. For plugin:window|title the error
    // callback must get exactly "Command plugin:window|title not allowed by ACL".
    if (remote && !fetch) {
        FENDREL_FUZZ_CHECK(
            delivery.callback == message.error &&
                delivery.value.json == "Command " + message.command + " not allowed by ACL",
            "remote page got " + printable(delivery.value.json.dump()) + " for " +
                printable(message.command));
    }

    // The echo module's answers arrive as they were sent (values too deep for the harness are
    // declined by the module).
    const std::string echo = "plugin:" + std::string(kEchoModule) + "|";
    if (remote || !is_shallow(message.payload)) {
        return;
    }
    if (message.command == echo + "json") {
        // The bytes flag is tested as well, because a payload of [1,2] would otherwise equal the
        // same numbers sent as a buffer.
        FENDREL_FUZZ_CHECK(
            delivery.callback == message.callback && !delivery.value.bytes &&
                delivery.value.json == message.payload,
            "echoed JSON changed on the way: " + printable(delivery.value.json.dump()));
    } else if (message.command == echo + "bytes") {
        // Recomputes the bytes expected back, the dumped text of the payload: {} has to arrive as
        // 123, 125.
        const std::string text = bridge::dump_json(message.payload);
        FENDREL_FUZZ_CHECK(
            delivery.callback == message.callback &&
                delivery.value.json == bytes_json(base::Bytes(text.begin(), text.end())),
            "echoed bytes changed on the way");
    }
}

// The quick reader takes a text only to read it exactly as the general one does.
void check_readers_agree(std::string_view text) {
    // No result means that the quick reader declined the text, which is allowed. The comparison
    // runs one way only, so the general reader may take texts that the quick one leaves.
    const std::optional<bridge::PageMessage> quick = bridge::read_page_message_shape(text);
    if (!quick) {
        return;
    }
    const base::Result<bridge::PageMessage> general = bridge::read_page_message_generally(text);
    FENDREL_FUZZ_CHECK(general.has_value(),
                       "the quick reader took a text the general one refuses: " + printable(text));
    // Flattened to a list of pairs so that the order, the repeats and the exact spelling of the
    // headers are compared too.
    const auto headers = [](const base::HeaderMap& map) {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& entry : map) {
            list.emplace_back(entry.name, entry.value);
        }
        return list;
    };
    FENDREL_FUZZ_CHECK(
        quick->command == general->command && quick->callback == general->callback &&
            quick->error == general->error && quick->payload == general->payload &&
            headers(quick->headers) == headers(general->headers) &&
            quick->custom_protocol_ipc_blocked == general->custom_protocol_ipc_blocked &&
            quick->invoke_key == general->invoke_key,
        "the two readers read differently: " + printable(text));
}

}  // namespace
}  // namespace fendrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    // The harness is held by reference and outlives this call, so its state carries over between
    // inputs. Diagnostics are therefore counted as a difference, and the scripts are taken out on
    // each run.
    BridgeHarness& harness = bridge_harness();
    const PostedMessage posted = split_posted_message(as_text({data, size}));
    check_readers_agree(posted.text);

    // Message and address are parsed here separately from the handler, to predict which outcome it
    // must show. The branches below fix the precedence: message, then page address, then key. A
    // text that is unreadable and comes from an unreadable address must be reported for the text
    // alone.
    const base::Result<bridge::PageMessage> message = bridge::parse_page_message(posted.text);
    const base::Result<base::Url> page = base::Url::parse(posted.page_url);
    const std::size_t diagnostics_before = harness.diagnostics();
    harness.messages().handle(posted.text, posted.page_url);
    const std::vector<std::string> scripts = harness.webview().take_scripts();
    const std::size_t diagnostics = harness.diagnostics() - diagnostics_before;
    FENDREL_FUZZ_CHECK(diagnostics <= 1, "two diagnostic lines");

    if (!message) {
        FENDREL_FUZZ_CHECK(scripts.size() == 1 && scripts[0] == bridge::console_error_script(
                                                                    message.error().message()),
                           "unreadable message not reported once in the console");
        // "console.error(" is 14 characters and the closing bracket one more. For
        // console.error("x"), 18 characters long, substr(14, 3) leaves "x" with its quotes.
        FENDREL_FUZZ_CHECK(nlohmann::json::accept(scripts[0].substr(14, scripts[0].size() - 15)),
                           "console error text is not a JSON string");
    } else if (!page) {
        // Only the opening of this script is compared, not the error text, and no diagnostic line
        // may go with it.
        FENDREL_FUZZ_CHECK(
            scripts.size() == 1 && scripts[0].starts_with("console.error(") && diagnostics == 0,
            "unreadable page address not reported once in the console");
    } else if (!bridge::keys_equal(message->invoke_key, kInvokeKey)) {
        // The page gets no script at all, so it cannot tell from an answer that its key was wrong;
        // the diagnostic line is the only trace.
        FENDREL_FUZZ_CHECK(scripts.empty() && diagnostics == 1,
                           "wrong key was answered or not reported");
        FENDREL_FUZZ_CHECK(harness.last_diagnostic().find(kInvokeKey) == std::string::npos,
                           "the diagnostic line shows the invoke key");
    } else {
        FENDREL_FUZZ_CHECK(scripts.size() == 1 && diagnostics == 0,
                           std::to_string(scripts.size()) + " scripts for one message");
        const std::string& script = scripts[0];
        Delivery delivery{};
        // An answer is either in the script or parked behind a fetch; both readers reduce it to a
        // Delivery, so one set of checks serves both.
        if (script.starts_with(kRunCallback)) {
            delivery = read_answer_script(script);
        } else if (script.starts_with(kFetchStart)) {
            delivery = read_fetch_script(script, harness);
        } else {
            FENDREL_FUZZ_CHECK(false, "unexpected script: " + printable(script));
        }
        check_delivery(delivery, *message, *page, harness);
    }
    // Holds after each branch. A parked entry was taken by read_fetch_script, so anything left was
    // parked without a script naming it, and would carry over into the next input.
    FENDREL_FUZZ_CHECK(harness.channels().size() == 0, "channel queue is not empty");
    return 0;
}
