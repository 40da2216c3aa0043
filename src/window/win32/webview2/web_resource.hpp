#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <string>

#include "base/error.hpp"
#include "base/http.hpp"
#include "window/win32/webview2/webview2_abi.hpp"

// Shell scheme requests and their answers, between the embedded browser's objects and the
// shell's HTTP types. Main thread only.
namespace fendrel::window::webview2 {

// The body is read in pieces of this size until the stream ends.
inline constexpr ULONG kRequestBodyChunk = 1024;

// Method, full address, every header and the whole body of a request.
base::Result<base::HttpRequest> read_web_resource_request(ICoreWebView2WebResourceRequest* request);

// The headers of a response as the browser takes them: "Name: value" lines joined by CR LF.
std::wstring response_header_text(const base::HeaderMap& headers);

// The browser's response object for an answer, with the body in a memory stream.
base::Result<Microsoft::WRL::ComPtr<ICoreWebView2WebResourceResponse>> make_web_resource_response(
    ICoreWebView2Environment* environment, const base::HttpResponse& response);

// Sets the answer of a request. An answer the browser will not take is replaced by a bare 500,
// without headers or body; the error says why. Fails only when not even that could be set.
base::Result<void> put_web_resource_response(ICoreWebView2Environment* environment,
                                             ICoreWebView2WebResourceRequestedEventArgs* args,
                                             const base::HttpResponse& response,
                                             std::string* replaced_because);

}  // namespace fendrel::window::webview2
