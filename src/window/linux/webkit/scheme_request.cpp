#include "window/linux/webkit/scheme_request.hpp"

#include <array>
#include <memory>

#include "window/linux/gobject_ref.hpp"
#include "window/linux/main_thread.hpp"

namespace fendrel::window::gtk {

namespace {

constexpr gsize kReadChunk = 64 * 1024;

base::Result<base::Bytes> read_whole(GInputStream* stream) {
    base::Bytes body;
    if (stream == nullptr)
        return body;
    std::array<std::uint8_t, kReadChunk> chunk{};
    while (true) {
        GErrorOwner error;
        const gssize read =
            g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, error.out());
        if (read < 0)
            return std::unexpected(
                base::Error(std::string("reading the request body failed: ") + error.message()));
        if (read == 0)
            return body;
        body.insert(body.end(), chunk.begin(), chunk.begin() + read);
    }
}

}  // namespace

base::Result<base::HttpRequest> read_scheme_request(WebKitURISchemeRequest* request) {
    base::HttpRequest http;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    http.method = method != nullptr ? method : "GET";
    http.url = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            http.headers.append(name, value);
    }
    const auto body =
        GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    auto bytes = read_whole(body.get());
    if (!bytes)
        return std::unexpected(bytes.error());
    http.body = std::move(*bytes);
    return http;
}

void finish_scheme_request(WebKitURISchemeRequest* request, const base::HttpResponse& response) {
    GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
    const auto stream =
        GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    const auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
    webkit_uri_scheme_response_set_status(
        answer.get(), response.status, response.reason.empty() ? nullptr : response.reason.c_str());
    if (const auto type = response.headers.get("Content-Type"))
        webkit_uri_scheme_response_set_content_type(answer.get(), std::string(*type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const base::HeaderEntry& entry : response.headers)
        soup_message_headers_append(headers, entry.name.c_str(), entry.value.c_str());
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes them over
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

SchemeAnswer scheme_answer(WebKitURISchemeRequest* request) {
    // The engine's objects are touched on the main thread only, the last release included.
    g_object_ref(request);
    std::shared_ptr<WebKitURISchemeRequest> held(request, [](WebKitURISchemeRequest* done) {
        run_on_main_thread([done] { g_object_unref(done); });
    });
    return [held = std::move(held)](base::HttpResponse response) mutable {
        run_on_main_thread([held = std::move(held), response = std::move(response)] {
            finish_scheme_request(held.get(), response);
        });
    };
}

}  // namespace fendrel::window::gtk
