#pragma once

#include <memory>

#include "base/http.hpp"
#include "bridge/embedded_assets.hpp"
#include "bridge/http_responder.hpp"

namespace fendrel::bridge {

// The content scheme "sorel": the page files compiled into the program. This application
// compiles in none, so every request is answered 404.
class ContentSchemeHandler {
  public:
    explicit ContentSchemeHandler(std::shared_ptr<const EmbeddedAssets> assets);

    base::HttpResponse respond(const base::HttpRequest& request) const;
    void handle(base::HttpRequest request, HttpResponder responder) const;

  private:
    std::shared_ptr<const EmbeddedAssets> assets_;
};

}  // namespace fendrel::bridge
