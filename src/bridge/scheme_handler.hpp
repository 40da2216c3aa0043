#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/http.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/http_responder.hpp"
#include "bridge/invoke.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {

// Turns an HTTP request of the request scheme into an invoke request. The error's message is
// the text answered with status 500. The body is moved, not copied.
base::Result<InvokeRequest> decode_scheme_request(base::HttpRequest&& request);

// The HTTP form of an answer.
base::HttpResponse scheme_response(InvokeAnswer answer);
// A plain-text answer of the carrier itself (decoding errors, 405, 500).
base::HttpResponse scheme_text_response(std::uint16_t status, std::string_view text);

// The request scheme "ipc" of one web view: page requests sent as HTTP POST.
class SchemeHandler {
  public:
    SchemeHandler(std::string webview_label, std::shared_ptr<const Dispatcher> dispatcher,
                  std::shared_ptr<const bridge::WindowRegistry> windows);

    // Main thread. The responder may be called later, from another thread.
    void handle(base::HttpRequest request, HttpResponder responder) const;

  private:
    std::string webview_label_;
    std::shared_ptr<const Dispatcher> dispatcher_;
    std::shared_ptr<const bridge::WindowRegistry> windows_;
};

}  // namespace fendrel::bridge
