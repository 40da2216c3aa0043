/*
 * Translates between the embedded browser's request and response objects and the shell's HTTP
 * types. On the way in, the method, address, headers and body are read in that order, and the
 * first failure ends the read with an error that names the step. On the way out, status, reason,
 * headers and body become a browser response, which is then set on the event arguments. If that
 * response cannot be built, a bare 500 takes its place.
 */
#include "window/win32/webview2/web_resource.hpp"

#include <shlwapi.h>

#include <array>

#include "base/page_limits.hpp"
#include "platform/win32/cotaskmem.hpp"
#include "platform/win32/system_error.hpp"

namespace fendrel::window::webview2 {

using Microsoft::WRL::ComPtr;

namespace {

// Reads the body into the request, up to the limit: past it, nothing is kept.
base::Result<void> read_body(ICoreWebView2WebResourceRequest* request, base::HttpRequest& http) {
    ComPtr<IStream> content;
    if (const HRESULT result = request->get_Content(&content); FAILED(result)) {
        return std::unexpected(
            platform::win32::com_error("Could not read the request body", result));
    }
    // Success with a null stream means the request has no body, so this is no error, unlike null
    // headers in read_headers.
    if (!content) {
        return {};
    }
    std::array<std::uint8_t, kRequestBodyChunk> chunk{};
    for (;;) {
        ULONG read = 0;
        const HRESULT result = content->Read(chunk.data(), kRequestBodyChunk, &read);
        if (FAILED(result)) {
            return std::unexpected(
                platform::win32::com_error("Could not read the request body", result));
        }
        // Tested before the bytes are added, so the body never grows past the limit; a body of
        // exactly the limit is kept. Going over still returns success, so callers must look at
        // body_over_limit to tell a dropped body from an empty one.
        if (http.body.size() + read > base::kMaxPageData) {
            http.body = {};
            http.body_over_limit = true;
            return {};
        }
        // Only the first read bytes are new; the rest of the chunk may hold bytes from an earlier
        // pass.
        http.body.insert(http.body.end(), chunk.begin(), chunk.begin() + read);
        // S_FALSE is a success code that can come with a last short piece, so the end is tested
        // after the bytes are stored. A body of 2500 bytes arrives as 1024, 1024 and 452; the loop
        // ends there on S_FALSE, or after one more read of 0 bytes.
        if (read == 0 || result == S_FALSE) {
            return {};
        }
    }
}

base::Result<base::HeaderMap> read_headers(ICoreWebView2WebResourceRequest* request) {
    const auto fail = [](HRESULT result) {
        return std::unexpected(
            platform::win32::com_error("Could not read the request headers", result));
    };
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    // A call that succeeds but gives no object is reported as E_POINTER, because its own code
    // would describe a success.
    if (const HRESULT result = request->get_Headers(&headers); FAILED(result) || !headers) {
        return fail(FAILED(result) ? result : E_POINTER);
    }
    ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
    if (const HRESULT result = headers->GetIterator(&iterator); FAILED(result) || !iterator) {
        return fail(FAILED(result) ? result : E_POINTER);
    }
    base::HeaderMap map;
    // A request without headers leaves this FALSE, so GetCurrentHeader is not called and the map
    // stays empty. Later, MoveNext updates it for the loop test.
    BOOL has_current = FALSE;
    if (const HRESULT result = iterator->get_HasCurrentHeader(&has_current); FAILED(result)) {
        return fail(result);
    }
    while (has_current) {
        platform::win32::CoTaskMemOutString name;
        platform::win32::CoTaskMemOutString value;
        if (const HRESULT result = iterator->GetCurrentHeader(name.put(), value.put());
            FAILED(result)) {
            return fail(result);
        }
        map.append(platform::win32::to_utf8(name.view()), platform::win32::to_utf8(value.view()));
        if (const HRESULT result = iterator->MoveNext(&has_current); FAILED(result)) {
            return fail(result);
        }
    }
    return map;
}

}  // namespace

base::Result<base::HttpRequest> read_web_resource_request(
    ICoreWebView2WebResourceRequest* request) {
    base::HttpRequest http;
    platform::win32::CoTaskMemOutString method;
    if (const HRESULT result = request->get_Method(method.put()); FAILED(result)) {
        return std::unexpected(
            platform::win32::com_error("Could not read the request method", result));
    }
    http.method = platform::win32::to_utf8(method.view());
    platform::win32::CoTaskMemOutString uri;
    if (const HRESULT result = request->get_Uri(uri.put()); FAILED(result)) {
        return std::unexpected(
            platform::win32::com_error("Could not read the request address", result));
    }
    http.url = platform::win32::to_utf8(uri.view());
    auto headers = read_headers(request);
    if (!headers) {
        return std::unexpected(std::move(headers.error()));
    }
    http.headers = std::move(*headers);
    // Reads straight into http because it sets body_over_limit as well as the body.
    if (auto read = read_body(request, http); !read) {
        return std::unexpected(std::move(read.error()));
    }
    return http;
}

std::wstring response_header_text(const base::HeaderMap& headers) {
    std::string text;
    for (const base::HeaderEntry& header : headers) {
        // The separator goes before each header but the first, so the text has no trailing CR LF:
        // two headers give "A: 1", CR LF, "B: 2", and an empty map gives an empty string.
        if (!text.empty()) {
            text.append("\r\n");
        }
        text.append(header.name);
        text.append(": ");
        text.append(header.value);
    }
    return platform::win32::to_wide(text);
}

base::Result<ComPtr<ICoreWebView2WebResourceResponse>> make_web_resource_response(
    ICoreWebView2Environment* environment, const base::HttpResponse& response) {
    // SHCreateMemStream returns a reference the caller already owns, so it is stored directly in
    // the pointer's slot; a normal ComPtr assignment would add a second reference that nothing
    // releases.
    ComPtr<IStream> content;
    // The memory stream copies the body; an empty body still gets a stream.
    *content.ReleaseAndGetAddressOf() =
        SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size()));
    // The function reports failure only as null, so the error code has to be supplied here.
    if (!content) {
        return std::unexpected(
            platform::win32::com_error("Could not create the response body stream", E_OUTOFMEMORY));
    }
    ComPtr<ICoreWebView2WebResourceResponse> made;
    // The temporary wide strings live until the end of this full expression, which covers the
    // whole call.
    const HRESULT result = environment->CreateWebResourceResponse(
        content.Get(), response.status, platform::win32::to_wide(response.reason).c_str(),
        response_header_text(response.headers).c_str(), &made);
    if (FAILED(result) || !made) {
        return std::unexpected(platform::win32::com_error("Could not create the WebView2 response",
                                                          FAILED(result) ? result : E_POINTER));
    }
    return made;
}

// Writes replaced_because only when the bare 500 is used, so it must not be null, and a caller
// that tests it must pass it in empty.
base::Result<void> put_web_resource_response(ICoreWebView2Environment* environment,
                                             ICoreWebView2WebResourceRequestedEventArgs* args,
                                             const base::HttpResponse& response,
                                             std::string* replaced_because) {
    auto made = make_web_resource_response(environment, response);
    if (!made) {
        *replaced_because = made.error().message();
        ComPtr<ICoreWebView2WebResourceResponse> bare;
        const HRESULT result = environment->CreateWebResourceResponse(
            nullptr, 500, L"Internal Server Error", L"", &bare);
        if (FAILED(result) || !bare) {
            return std::unexpected(platform::win32::com_error(
                "Could not create a bare WebView2 response", FAILED(result) ? result : E_POINTER));
        }
        // Replaces the stored error with the bare response, so both cases share the call below.
        made = std::move(bare);
    }
    // A failure here goes back to the caller; the bare 500 stands in only for a response that
    // could not be built.
    if (const HRESULT result = args->put_Response(made->Get()); FAILED(result)) {
        return std::unexpected(
            platform::win32::com_error("Could not set the WebView2 response", result));
    }
    return {};
}

}  // namespace fendrel::window::webview2
