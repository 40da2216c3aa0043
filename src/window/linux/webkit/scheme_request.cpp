/*
 * Translates between WebKit's custom scheme requests and the program's own HTTP types.
 * read_scheme_request copies method, address, headers and body out of the engine's request, and
 * finish_scheme_request builds the engine's reply from a response. scheme_answer wraps the second
 * in a callable that carries both the reply and the last release of the request to the main
 * thread.
 */
#include "window/linux/webkit/scheme_request.hpp"

#include <array>
#include <memory>
#include <optional>

#include "base/page_limits.hpp"
#include "platform/linux/glib_owners.hpp"
#include "platform/linux/main_thread.hpp"

namespace fendrel::window::gtk {

namespace {

using platform::gtk::GObjectRef;
using platform::gtk::run_on_main_thread;
using platform::gtk::shared_on_main_thread;

constexpr gsize kReadChunk = 64 * 1024;

void unref_request(WebKitURISchemeRequest* request) {
    g_object_unref(request);
}

// Reads the body into the request, up to the limit: past it, nothing is kept. The declared length
// is only a hint for the first allocation, as a page's engine may send more or less.
base::Result<void> read_body(GInputStream* stream, std::optional<goffset> declared,
                             base::HttpRequest& http) {
    // A body declared too long is not read at all. The flag is set and no error returned, so the
    // caller still gets the request and can answer it.
    if (declared && *declared > static_cast<goffset>(base::kMaxPageData)) {
        http.body_over_limit = true;
        return {};
    }
    if (stream == nullptr) {
        return {};
    }
    // The check above bounds this, so a declared length cannot reserve more than kMaxPageData.
    if (declared && *declared > 0) {
        http.body.reserve(static_cast<std::size_t>(*declared));
    }
    std::array<std::uint8_t, kReadChunk> chunk{};
    // Each read blocks until data comes. The loop ends at the end of the stream, on an error or
    // past the limit.
    while (true) {
        platform::gtk::OwnedError error;
        const gssize read =
            g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, error.out());
        if (read < 0) {
            return std::unexpected(
                base::Error(std::string("reading the request body failed: ") + error.message()));
        }
        if (read == 0) {
            return {};
        }
        // Checked before the chunk is added: a body of exactly kMaxPageData bytes is kept, one
        // byte more drops everything read so far.
        if (http.body.size() + static_cast<std::size_t>(read) > base::kMaxPageData) {
            http.body = {};
            http.body_over_limit = true;
            return {};
        }
        http.body.insert(http.body.end(), chunk.begin(), chunk.begin() + read);
    }
}

}  // namespace

base::Result<base::HttpRequest> read_scheme_request(WebKitURISchemeRequest* request) {
    base::HttpRequest http;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    http.method = method != nullptr ? method : "GET";
    http.url = webkit_uri_scheme_request_get_uri(request);
    std::optional<goffset> declared;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        // The length means something only with this encoding. For others, such as chunked,
        // declared stays empty and the stream alone decides.
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
            declared = soup_message_headers_get_content_length(headers);
        }
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            http.headers.append(name, value);
        }
    }
    // The engine hands over its reference to the stream, so it is adopted; retaining it would leak
    // one.
    const auto body =
        GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (auto read = read_body(body.get(), declared, http); !read) {
        return std::unexpected(read.error());
    }
    return http;
}

void finish_scheme_request(WebKitURISchemeRequest* request, const base::HttpResponse& response) {
    // g_bytes_new copies the body, because the engine may read the stream after response is gone.
    const platform::gtk::OwnedBytes bytes(g_bytes_new(response.body.data(), response.body.size()));
    const auto stream =
        GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
    // An empty reason goes in as null, meaning that none is given.
    webkit_uri_scheme_response_set_status(
        answer.get(), response.status, response.reason.empty() ? nullptr : response.reason.c_str());
    if (const auto type = response.headers.get("Content-Type")) {
        webkit_uri_scheme_response_set_content_type(answer.get(), std::string(*type).c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const base::HeaderEntry& entry : response.headers) {
        soup_message_headers_append(headers, entry.name.c_str(), entry.value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes them over
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

SchemeAnswer scheme_answer(WebKitURISchemeRequest* request) {
    // The engine's objects are touched on the main thread only, the last release included.
    auto held = shared_on_main_thread(static_cast<WebKitURISchemeRequest*>(g_object_ref(request)),
                                      &unref_request);
    // The call moves the held request into the main-thread task, hence mutable, so the callable is
    // good for one answer.
    return [held = std::move(held)](base::HttpResponse response) mutable {
        run_on_main_thread([held = std::move(held), response = std::move(response)] {
            finish_scheme_request(held.get(), response);
        });
    };
}

}  // namespace fendrel::window::gtk
