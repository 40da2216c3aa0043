// The request scheme's handler, fed whole HTTP requests: every request gets exactly one outcome
// (one response, or, for a wrong invoke key only, a deliberate drop with its diagnostic line),
// the response has the shape its case calls for, remote pages reach no command but the channel's
// fetch, parked channel data leaves the queue exactly when it is delivered, and a decoded request
// sent again as a page would send it decodes to the same request.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "base/http.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/names.hpp"
#include "bridge/scheme_handler.hpp"
#include "bridge/text.hpp"
#include "support/bridge_harness.hpp"
#include "support/check.hpp"
#include "support/framing.hpp"
#include "support/json_depth.hpp"

namespace fendrel::fuzz {
namespace {

// A header value that stands for the id of the channel data parked before the request.
constexpr std::string_view kParkedIdToken = "$CHANNEL";
// Parked as text before every request. check_answer compares a fetch's body with it byte for byte,
// so even a changed space would count as a failure.
constexpr std::string_view kParkedJson = R"({"parked":[1,2,3]})";

std::string text_of(const base::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What a page's encodeURIComponent leaves as it is.
bool is_uri_component_safe(unsigned char c) {
    // The parameter is unsigned, so the bytes of a multi-byte character, 0x80 and up, miss all
    // three ranges and get escaped. A zero byte is escaped too, because the view ends before the
    // literal's terminator.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

// Works byte by byte, so a character of two bytes becomes two escapes: C3 A9 gives "%C3%A9". The
// separator "|" is 0x7C, whose halves 7 and 12 pick "7" and "C" from kHex, giving "%7C".
std::string encode_uri_component(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Without this cast a byte from 0x80 up could be a negative char, and the shift below
        // would index before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (is_uri_component_safe(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The request the page's transport would send for a decoded request.
base::HttpRequest as_page_would_send(const bridge::InvokeRequest& request) {
    base::HttpRequest http;
    http.method = "POST";
    http.url = "http://ipc.localhost/" + encode_uri_component(request.command);
    // The content type has to follow the kind of body held, because the decoder sees only headers
    // and bytes. A JSON body sent as octet-stream could not come back as the same variant
    // alternative.
    if (const auto* json = std::get_if<nlohmann::json>(&request.body)) {
        http.headers.append("Content-Type", "application/json");
        const std::string text = bridge::dump_json(*json);
        http.body.assign(text.begin(), text.end());
    } else {
        http.headers.append("Content-Type", "application/octet-stream");
        http.body = std::get<base::Bytes>(request.body);
    }
    http.headers.append("Sorel-Callback", std::to_string(request.callback));
    http.headers.append("Sorel-Error", std::to_string(request.error));
    http.headers.append("Sorel-Invoke-Key", request.invoke_key);
    // The whole href goes into Origin, path included, since check_round_trip compares the complete
    // URL and not just its origin.
    http.headers.append("Origin", request.url.href());
    return http;
}

// Takes an already decoded request, rebuilds it with as_page_would_send and decodes that. The
// first input may have been spelled oddly, but what was decoded from it must survive another trip
// unchanged. Extra headers of the first request are neither sent again nor compared.
void check_round_trip(const bridge::InvokeRequest& first) {
    auto again = bridge::decode_scheme_request(as_page_would_send(first));
    // The message asks for the error only when there is one, so it can be built whether or not the
    // check holds.
    FENDREL_FUZZ_CHECK(again.has_value(), "re-sent request did not decode: " +
                                              (again ? std::string() : again.error().message()));
    FENDREL_FUZZ_CHECK(again->command == first.command,
                       printable(first.command) + " came back as " + printable(again->command));
    FENDREL_FUZZ_CHECK(again->callback == first.callback && again->error == first.error,
                       "callback ids changed");
    FENDREL_FUZZ_CHECK(again->url == first.url,
                       first.url.href() + " came back as " + again->url.href());
    FENDREL_FUZZ_CHECK(again->invoke_key == first.invoke_key, "invoke key changed");
    FENDREL_FUZZ_CHECK(again->body == first.body, "body changed");
}

// Run on every response, the 405 and 500 ones included. Without the first header a page on another
// origin could not read the response at all, and without the second its script could not see
// Sorel-Response.
void check_cors(const base::HttpResponse& response) {
    FENDREL_FUZZ_CHECK(response.headers.get("Access-Control-Allow-Origin") == "*",
                       "no Access-Control-Allow-Origin");
    FENDREL_FUZZ_CHECK(response.headers.get("Access-Control-Expose-Headers") == "Sorel-Response",
                       "no Access-Control-Expose-Headers");
}

// For failures of the carrier itself. A command that fails still answers with status 200 and
// Sorel-Response "error", so the absence of that header is what tells a page the two apart.
void check_plain_text(const base::HttpResponse& response, std::uint16_t status,
                      std::string_view body) {
    FENDREL_FUZZ_CHECK(response.status == status, "status " + std::to_string(response.status) +
                                                      ", expected " + std::to_string(status));
    FENDREL_FUZZ_CHECK(response.headers.get("Content-Type") == "text/plain", "not text/plain");
    FENDREL_FUZZ_CHECK(!response.headers.contains("Sorel-Response"), "carrier error as answer");
    FENDREL_FUZZ_CHECK(text_of(response.body) == body, "body " + printable(text_of(response.body)) +
                                                           ", expected " + printable(body));
}

// An answer of the dispatcher: status 200, its kind in "Sorel-Response", JSON bodies well formed.
void check_answer(const base::HttpResponse& response, const bridge::InvokeRequest& request,
                  BridgeHarness& harness, std::uint32_t parked_id) {
    FENDREL_FUZZ_CHECK(response.status == 200,
                       "answer with status " + std::to_string(response.status));
    const auto kind = response.headers.get("Sorel-Response");
    const auto type = response.headers.get("Content-Type");
    FENDREL_FUZZ_CHECK(kind == "ok" || kind == "error", "no Sorel-Response");
    // Raw bytes are allowed for a success only; an error has to be JSON. A missing content type
    // fails here as well, as an empty optional equals neither string.
    FENDREL_FUZZ_CHECK(
        type == "application/json" || (kind == "ok" && type == "application/octet-stream"),
        "content type " + std::string(type.value_or("(none)")));
    const std::string body = text_of(response.body);
    if (type == "application/json") {
        FENDREL_FUZZ_CHECK(nlohmann::json::accept(body),
                           "JSON answer is not JSON: " + printable(body));
    }

    const bool fetch = request.command == bridge::kChannelFetchCommand;
    const bool local = is_local_page(request.url);
    // Two separate judgements of the same URL have to agree: the harness's is_local_page and the
    // origin classifier the bridge is set up with. The refusal check below relies on the first.
    FENDREL_FUZZ_CHECK(local == std::holds_alternative<bridge::LocalOrigin>(
                                    harness.origins().classify(request.url)),
                       "page " + printable(request.url.href()) + " classified wrongly");
    // The refusal is compared as JSON text, quotes included: for the command "title" the body must
    // be "Command title not allowed by ACL" inside double quotes. Building it with dump_json gives
    // odd characters in a command name the escaping of a JSON string.
    if (!local && !fetch) {
        const std::string refusal =
            bridge::dump_json(nlohmann::json("Command " + request.command + " not allowed by ACL"));
        FENDREL_FUZZ_CHECK(
            kind == "error" && body == refusal,
            "remote page got " + printable(body) + " for " + printable(request.command));
    }
    if (fetch) {
        // The parked entry is found by its id, whichever origin asks.
        const auto id_header = request.headers.get(bridge::kChannelIdHeader);
        // The header is tested for presence before it is dereferenced, and for visible ASCII
        // before it is parsed. If either test fails, nothing is demanded of the fetch at this
        // point.
        const bool asks_for_parked = id_header && base::is_visible_ascii(*id_header) &&
                                     bridge::parse_u32_decimal(*id_header) == parked_id;
        FENDREL_FUZZ_CHECK(!asks_for_parked || kind == "ok",
                           "parked data not delivered: " + printable(body));
    }
    // Only one entry is parked per run, so a fetch that succeeds can have delivered nothing but
    // that one, whatever its id header looked like.
    if (fetch && kind == "ok") {
        FENDREL_FUZZ_CHECK(body == kParkedJson, "fetch delivered " + printable(body));
        // A second take must find nothing, which shows that the fetch removed the entry and did
        // not merely read it.
        FENDREL_FUZZ_CHECK(!harness.channels().take(parked_id, kWebviewLabel),
                           "fetched data is still parked");
    }
}

}  // namespace
}  // namespace fendrel::fuzz

// Works out the expected outcome with its own decode, then runs the handler and compares. The
// fuzzing engine calls this again and again in one process with the same harness, so each run must
// leave the channel queue empty for the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fendrel;
    using namespace fendrel::fuzz;
    BridgeHarness& harness = bridge_harness();

    base::HttpRequest request = split_http_request(as_text({data, size}));
    auto parked = harness.channels().park(std::string(kWebviewLabel),
                                          bridge::JsonAnswer{std::string(kParkedJson)});
    FENDREL_FUZZ_CHECK(parked.has_value(), "could not park channel data");
    // The id is known only after parking, so an input names it by the token. Only a value that
    // equals the token as a whole is replaced: if park gave 7, "$CHANNEL" becomes "7", while
    // "$CHANNEL1" stays.
    base::HeaderMap headers;
    for (const base::HeaderEntry& header : request.headers) {
        headers.append(header.name,
                       header.value == kParkedIdToken ? std::to_string(*parked) : header.value);
    }
    request.headers = std::move(headers);

    // The handler consumes the request, so the reference decode works on a copy taken after the
    // token was replaced. Both then see the same headers and body.
    base::HttpRequest copy = request;
    const base::Result<bridge::InvokeRequest> decoded =
        bridge::decode_scheme_request(std::move(copy));
    // The method and the diagnostic count have to be read before handle: the request is moved from
    // there, and the count is only useful as a difference.
    const std::string method = request.method;
    const std::size_t diagnostics_before = harness.diagnostics();

    int responses = 0;
    std::optional<base::HttpResponse> response;
    // The responder stores the answer in locals captured by reference. The checks start as soon as
    // handle returns, so an answer has to arrive during the call to be counted.
    harness.scheme().handle(std::move(request),
                            bridge::HttpResponder([&](base::HttpResponse answer) {
                                ++responses;
                                response = std::move(answer);
                            }));
    FENDREL_FUZZ_CHECK(responses <= 1, "answered twice");
    const bool dropped = harness.diagnostics() != diagnostics_before;
    // The count is unsigned, so a counter that went backwards would wrap to a huge number and fail
    // here too.
    FENDREL_FUZZ_CHECK(harness.diagnostics() - diagnostics_before <= 1, "two diagnostic lines");

    // The order of the branches is the order of precedence: method first, then decoding, then the
    // key. An OPTIONS request gets its preflight answer even if it would not decode, and the key
    // can be read only once decoding has succeeded.
    if (method == "OPTIONS") {
        FENDREL_FUZZ_CHECK(response && !dropped, "preflight not answered");
        FENDREL_FUZZ_CHECK(response->status == 200 && response->body.empty() &&
                               response->headers.get("Access-Control-Allow-Headers") == "*",
                           "preflight answer");
    } else if (method != "POST") {
        FENDREL_FUZZ_CHECK(response && !dropped, "other method not answered");
        check_plain_text(*response, 405, "only POST and OPTIONS are allowed");
    } else if (!decoded) {
        FENDREL_FUZZ_CHECK(response && !dropped, "undecodable request not answered");
        check_plain_text(*response, 500, decoded.error().message());
    } else if (!bridge::keys_equal(decoded->invoke_key, kInvokeKey)) {
        // The one deliberate drop: no answer, one line, and the line gives the key away.
        FENDREL_FUZZ_CHECK(!response && dropped, "wrong key was answered or not reported");
        FENDREL_FUZZ_CHECK(harness.last_diagnostic().find(kInvokeKey) == std::string::npos,
                           "the diagnostic line shows the invoke key");
    } else {
        FENDREL_FUZZ_CHECK(response && !dropped, "request with the right key not answered");
        check_answer(*response, *decoded, harness, *parked);
    }
    if (response) {
        check_cors(*response);
    }
    // Runs for whatever decoded, even with a wrong key or a method other than POST, since it tests
    // the decoder alone. Byte bodies always qualify; JSON bodies only if is_shallow accepts their
    // nesting.
    if (decoded && !(std::holds_alternative<nlohmann::json>(decoded->body) &&
                     !is_shallow(std::get<nlohmann::json>(decoded->body)))) {
        check_round_trip(*decoded);
    }

    // Undelivered data stays parked until taken; nothing else may be left behind.
    harness.channels().take(*parked, kWebviewLabel);
    // The take above ignores its result, as a delivered fetch has already emptied the queue. What
    // this check catches is an entry that handling the request added.
    FENDREL_FUZZ_CHECK(harness.channels().size() == 0, "channel queue is not empty");
    return 0;
}
