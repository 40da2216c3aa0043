#include "bridge/scheme_handler.hpp"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <variant>

#include "base/media_type.hpp"
#include "base/url.hpp"
#include "bridge/json_read.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kOctetStream = "application/octet-stream";

base::Error failure(std::string text) {
    return base::Error(std::move(text));
}

using HeaderList = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A response with the headers given, then the ones that let pages of any origin read every
// answer with its "Sorel-Response" header.
base::HttpResponse make_response(std::uint16_t status, HeaderList headers) {
    base::HttpResponse response;
    response.status = status;
    response.reason = std::string(base::reason_phrase(status));
    response.headers.reserve(headers.size() + 2);
    for (const auto& [name, value] : headers) {
        response.headers.append(std::string(name), std::string(value));
    }
    response.headers.append("Access-Control-Allow-Origin", "*");
    response.headers.append("Access-Control-Expose-Headers", "Sorel-Response");
    return response;
}

// Copied as one block: the element types differ, so a range copy would go byte by byte.
base::Bytes to_bytes(std::string_view text, std::string_view before = {},
                     std::string_view after = {}) {
    base::Bytes bytes(before.size() + text.size() + after.size());
    std::size_t at = 0;
    for (std::string_view piece : {before, text, after}) {
        if (!piece.empty()) {
            std::memcpy(bytes.data() + at, piece.data(), piece.size());
        }
        at += piece.size();
    }
    return bytes;
}

// The value's JSON text as a body; a plain string is written straight into it.
base::Bytes json_bytes(const nlohmann::json& value) {
    if (const std::string* text = plain_json_string(value)) {
        return to_bytes(*text, "\"", "\"");
    }
    return to_bytes(dump_json(value));
}

// The request headers the carrier reads, each the first of its name as HeaderMap::get finds it,
// viewed in place. OPTIMIZATION: one pass over the headers instead of a lookup for each; the five
// names differ in length, so each header is compared with one name at most.
struct CarrierHeaders {
    std::optional<std::string_view> content_type;
    std::optional<std::string_view> invoke_key;
    std::optional<std::string_view> origin;
    std::optional<std::string_view> callback;
    std::optional<std::string_view> error;

    explicit CarrierHeaders(const base::HeaderMap& headers) {
        for (const base::HeaderEntry& entry : headers) {
            const auto [name, slot] = wanted(entry.name.size());
            if (slot && !*slot && base::equals_ignoring_ascii_case(entry.name, name)) {
                *slot = entry.value;
            }
        }
    }

  private:
    std::pair<std::string_view, std::optional<std::string_view>*> wanted(std::size_t length) {
        constexpr std::string_view kContentType = "Content-Type";
        constexpr std::string_view kInvokeKey = "Sorel-Invoke-Key";
        constexpr std::string_view kOrigin = "Origin";
        constexpr std::string_view kCallback = "Sorel-Callback";
        constexpr std::string_view kError = "Sorel-Error";
        switch (length) {
            case kContentType.size():
                return {kContentType, &content_type};
            case kInvokeKey.size():
                return {kInvokeKey, &invoke_key};
            case kOrigin.size():
                return {kOrigin, &origin};
            case kCallback.size():
                return {kCallback, &callback};
            case kError.size():
                return {kError, &error};
            default:
                return {{}, nullptr};
        }
    }
};

// A header that must be present and visible ASCII.
base::Result<std::string_view> required_header(std::optional<std::string_view> value,
                                               std::string_view missing,
                                               std::string_view not_text) {
    if (!value) {
        return std::unexpected(failure(std::string(missing)));
    }
    if (!base::is_visible_ascii(*value)) {
        return std::unexpected(failure(std::string(not_text)));
    }
    return *value;
}

base::Result<std::uint32_t> callback_header(std::optional<std::string_view> value,
                                            std::string_view missing, std::string_view not_text,
                                            std::string_view not_number) {
    auto text = required_header(value, missing, not_text);
    if (!text) {
        return std::unexpected(text.error());
    }
    const std::optional<std::uint32_t> id = parse_u32_decimal(*text);
    if (!id) {
        return std::unexpected(failure(std::string(not_number)));
    }
    return *id;
}

bool is_plain(const base::MediaType& type, std::string_view essence) {
    const std::size_t slash = essence.find('/');
    return type.parameters.empty() && type.type == essence.substr(0, slash) &&
           type.subtype == essence.substr(slash + 1);
}

// How the body is read: as bytes or as JSON.
enum class BodyForm : std::uint8_t { bytes, json };

// The body form a Content-Type value asks for, or its media type when it asks for neither.
using ContentType = std::variant<BodyForm, base::MediaType>;

// Media types compare with their parameters: "application/json; charset=utf-8" is not
// "application/json". A missing value, or one that is not visible ASCII, counts as bytes.
base::Result<ContentType> content_type_of(std::optional<std::string_view> value) {
    if (!value || !base::is_visible_ascii(*value)) {
        return BodyForm::bytes;
    }
    // OPTIMIZATION: the two types pages send, written plainly, need no media type parser.
    if (base::equals_ignoring_ascii_case(*value, kOctetStream)) {
        return BodyForm::bytes;
    }
    if (base::equals_ignoring_ascii_case(*value, kJson)) {
        return BodyForm::json;
    }
    std::optional<base::MediaType> type = base::MediaType::parse(*value);
    if (!type) {
        return std::unexpected(failure("unknown content type"));
    }
    if (is_plain(*type, kOctetStream)) {
        return BodyForm::bytes;
    }
    if (is_plain(*type, kJson)) {
        return BodyForm::json;
    }
    return std::move(*type);
}

}  // namespace

base::Result<InvokeRequest> decode_scheme_request(base::HttpRequest&& request) {
    // Members are gathered first and the request is made once, so that no default body is made
    // only to be replaced.
    const CarrierHeaders headers(request.headers);

    // Command: the path without its "/", percent-decoded. The address is needed for its path
    // alone, which most addresses give without being built.
    std::optional<base::Url> url;
    std::optional<std::string_view> quick_path = base::Url::common_shape_pathname(request.url);
    if (!quick_path) {
        auto parsed = base::Url::parse(request.url);
        if (!parsed) {
            return std::unexpected(
                failure("request URL is not valid: " + parsed.error().message()));
        }
        url = std::move(*parsed);
    }
    std::string_view path = quick_path ? *quick_path : url->pathname_view();
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    std::string command = percent_decode_lossy(path);

    // Content type.
    auto content_type = content_type_of(headers.content_type);
    if (!content_type) {
        return std::unexpected(content_type.error());
    }

    // Invoke key.
    auto key = required_header(headers.invoke_key, "missing Sorel-Invoke-Key header",
                               "Sorel invoke key header value must be a string");
    if (!key) {
        return std::unexpected(key.error());
    }
    std::string invoke_key(*key);  // the views end when the headers move into the request

    // The page's address.
    auto origin = required_header(headers.origin, "missing Origin header",
                                  "Origin header value must be a string");
    if (!origin) {
        return std::unexpected(origin.error());
    }
    auto page_url = base::Url::parse(*origin);
    if (!page_url) {
        return std::unexpected(failure("Origin header is not a valid URL"));
    }

    // Callback ids.
    auto callback = callback_header(headers.callback, "missing Sorel-Callback header",
                                    "Sorel callback header value must be a string",
                                    "Sorel callback header value must be a numeric string");
    if (!callback) {
        return std::unexpected(callback.error());
    }
    auto error = callback_header(headers.error, "missing Sorel-Error header",
                                 "Sorel error header value must be a string",
                                 "Sorel error header value must be a numeric string");
    if (!error) {
        return std::unexpected(error.error());
    }

    // Body.
    const auto* form = std::get_if<BodyForm>(&*content_type);
    if (!form) {
        return std::unexpected(failure("content type " +
                                       std::get<base::MediaType>(*content_type).serialize() +
                                       " is not implemented"));
    }
    InvokeBody body;
    if (*form == BodyForm::bytes) {
        body = std::move(request.body);
    } else {
        // OPTIMIZATION: no body and "{}", what most small requests carry, are the empty object
        // without the JSON parser.
        if (request.body.empty() ||
            (request.body.size() == 2 && request.body[0] == '{' && request.body[1] == '}')) {
            body = nlohmann::json(nlohmann::json::value_t::object);
        } else {
            auto parsed = read_json(std::string_view(
                reinterpret_cast<const char*>(request.body.data()), request.body.size()));
            if (!parsed) {
                return std::unexpected(parsed.error());
            }
            body = std::move(*parsed);
        }
    }

    return InvokeRequest{.command = std::move(command),
                         .callback = *callback,
                         .error = *error,
                         .url = std::move(*page_url),
                         .body = std::move(body),
                         .headers = std::move(request.headers),
                         .invoke_key = std::move(invoke_key)};
}

base::HttpResponse scheme_text_response(std::uint16_t status, std::string_view text) {
    base::HttpResponse response = make_response(status, {{"Content-Type", "text/plain"}});
    response.body = to_bytes(text);
    return response;
}

base::HttpResponse scheme_response(InvokeAnswer answer) {
    const auto answered = [](std::string_view kind, std::string_view type, base::Bytes body) {
        base::HttpResponse response =
            make_response(200, {{"Sorel-Response", kind}, {"Content-Type", type}});
        response.body = std::move(body);
        return response;
    };
    return std::visit(
        [&](auto&& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, JsonAnswer>) {
                return answered("ok", kJson, to_bytes(value.text));
            } else if constexpr (std::is_same_v<T, BytesAnswer>) {
                return answered("ok", kOctetStream, std::move(value.bytes));
            } else {
                return answered("error", kJson, json_bytes(value.value));
            }
        },
        std::move(answer));
}

SchemeHandler::SchemeHandler(std::string webview_label,
                             std::shared_ptr<const Dispatcher> dispatcher,
                             std::shared_ptr<const bridge::WindowRegistry> windows)
    : webview_label_(std::move(webview_label)),
      dispatcher_(std::move(dispatcher)),
      windows_(std::move(windows)) {}

void SchemeHandler::handle(base::HttpRequest request, HttpResponder responder) const {
    // Preflight, and nothing but POST after it.
    if (request.method == "OPTIONS") {
        std::move(responder)(make_response(200, {{"Access-Control-Allow-Headers", "*"}}));
        return;
    }
    if (request.method != "POST") {
        std::move(responder)(scheme_text_response(405, "only POST and OPTIONS are allowed"));
        return;
    }

    // A web view that has gone cannot be answered in.
    const std::shared_ptr<bridge::Webview> webview = windows_->find_webview(webview_label_);
    if (!webview) {
        std::move(responder)(scheme_text_response(500, "failed to acquire webview reference"));
        return;
    }

    // A body past the limit was never read whole; nothing in it can be a request.
    if (request.body_over_limit) {
        std::move(responder)(scheme_text_response(413, "request body too large"));
        return;
    }

    base::Result<InvokeRequest> decoded = decode_scheme_request(std::move(request));
    if (!decoded) {
        std::move(responder)(scheme_text_response(500, decoded.error().message()));
        return;
    }

    // The answer, whenever it comes, becomes the response.
    Responder answer([http = std::move(responder)](InvokeAnswer result) mutable {
        std::move(http)(scheme_response(std::move(result)));
    });
    dispatcher_->dispatch(std::move(*decoded), std::move(answer),
                          WebviewLabels{webview->window_label(), webview->label()});
}

}  // namespace fendrel::bridge
