/*
 * Asks ContentSchemeHandler for pages held in an EmbeddedAssets store and checks status, media
 * type and body. Each test fills the store, builds the handler on it and passes requests made by
 * request() to respond(). An empty store gives 404 even for the root.
 */
#include "bridge/content_scheme.hpp"

#include <gtest/gtest.h>

namespace fendrel::bridge {
namespace {

base::HttpRequest request(std::string method, std::string url) {
    base::HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    return r;
}

TEST(ContentScheme, WithoutCompiledInPagesEverythingIs404) {
    ContentSchemeHandler handler(std::make_shared<bridge::EmbeddedAssets>());
    for (const char* url : {"http://sorel.localhost/", "http://sorel.localhost/index.html",
                            "http://sorel.localhost/a/b.js?x=1"}) {
        const base::HttpResponse response = handler.respond(request("GET", url));
        EXPECT_EQ(response.status, 404) << url;
        EXPECT_EQ(response.reason, "Not Found");
        EXPECT_TRUE(response.body.empty());
    }
}

TEST(ContentScheme, ServesFilesWithTheirMediaType) {
    auto assets = std::make_shared<bridge::EmbeddedAssets>();
    // Asset names have no leading slash and are stored decoded, so "js/app%20one.js" in a URL
    // finds "js/app one.js".
    assets->add("index.html", {base::Bytes{'<', 'p', '>'}, "text/html"});
    assets->add("js/app one.js", {base::Bytes{'1', ';'}, "text/javascript"});
    ContentSchemeHandler handler(assets);

    struct Case {
        std::string method;
        std::string url;
        std::uint16_t status;
        std::string type;
        std::string body;
    };
    // The root path serves index.html, a fragment is ignored, and "/../" cannot climb above the
    // root. HEAD keeps the media type but sends no body, POST gets 405, and "js/" is 404 because a
    // folder is no asset.
    const Case cases[] = {
        {"GET", "http://sorel.localhost/", 200, "text/html", "<p>"},
        {"GET", "https://sorel.localhost/index.html#top", 200, "text/html", "<p>"},
        {"GET", "http://sorel.localhost/js/app%20one.js", 200, "text/javascript", "1;"},
        {"HEAD", "http://sorel.localhost/index.html", 200, "text/html", ""},
        {"POST", "http://sorel.localhost/index.html", 405, "", ""},
        {"GET", "http://sorel.localhost/js/", 404, "", ""},
        {"GET", "http://sorel.localhost/../index.html", 200, "text/html", "<p>"},
    };
    for (const Case& c : cases) {
        const base::HttpResponse response = handler.respond(request(c.method, c.url));
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.url;
        // A missing header compares as "", which is what the error cases expect.
        EXPECT_EQ(response.headers.get("Content-Type").value_or(""), c.type) << c.url;
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.body) << c.url;
    }
}

}  // namespace
}  // namespace fendrel::bridge
