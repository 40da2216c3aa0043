#pragma once

#include <webkit2/webkit2.h>

#include "base/error.hpp"
#include "base/http.hpp"
#include "window/webview_handlers.hpp"

// A request of one of the shell's schemes as the engine hands it over, and its answer.
namespace fendrel::window::gtk {

// Method, full address, every header and the whole body.
base::Result<base::HttpRequest> read_scheme_request(WebKitURISchemeRequest* request);

// The one-shot answer to `request`, callable from any thread: the response is handed to the
// engine on the main loop. Dropped unanswered, the request stays without an answer.
SchemeAnswer scheme_answer(WebKitURISchemeRequest* request);

// Answers at once, on the main thread.
void finish_scheme_request(WebKitURISchemeRequest* request, const base::HttpResponse& response);

}  // namespace fendrel::window::gtk
