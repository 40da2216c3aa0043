#include "bridge/content_scheme.hpp"

#include <string>

#include "base/url.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

namespace {

base::HttpResponse empty_response(std::uint16_t status) {
    base::HttpResponse response;
    response.status = status;
    response.reason = std::string(base::reason_phrase(status));
    return response;
}

// The file a request names: its path, decoded, with "index.html" for a folder.
std::optional<std::string> asset_path(const base::HttpRequest& request) {
    auto url = base::Url::parse(request.url);
    if (!url) {
        return std::nullopt;
    }
    std::string path = percent_decode_lossy(url->pathname_view());
    if (path.empty() || path.ends_with('/')) {
        path += "index.html";
    }
    return path;
}

}  // namespace

ContentSchemeHandler::ContentSchemeHandler(std::shared_ptr<const EmbeddedAssets> assets)
    : assets_(std::move(assets)) {}

base::HttpResponse ContentSchemeHandler::respond(const base::HttpRequest& request) const {
    const std::optional<std::string> path = asset_path(request);
    const EmbeddedAssets::Asset* asset = path && assets_ ? assets_->find(*path) : nullptr;
    if (!asset) {
        return empty_response(404);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        base::HttpResponse response = empty_response(405);
        response.headers.set("Allow", "GET, HEAD");
        return response;
    }
    base::HttpResponse response = empty_response(200);
    response.headers.set("Content-Type", asset->media_type);
    if (request.method == "GET") {
        response.body = asset->content;
    } else {
        response.headers.set("Content-Length", std::to_string(asset->content.size()));
    }
    return response;
}

void ContentSchemeHandler::handle(base::HttpRequest request, HttpResponder responder) const {
    std::move(responder)(respond(request));
}

}  // namespace fendrel::bridge
