/*
 * Checks how content served by the shell is addressed in two kinds of browser engine. One kind
 * reaches it over http or https, with the scheme name as the first label of the host; the other
 * navigates to the scheme itself. The request filter, the lookup from a request back to its scheme
 * and the navigation address have to agree on the form "name, dot, rest of host", or a page would
 * be sent to an address that no scheme claims.
 */
#include "window/shell_scheme.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

std::vector<ShellScheme> shell_schemes() {
    return {{"ipc", nullptr}, {"sorel", nullptr}};
}

TEST(ShellScheme, FilterNamesTheSchemeAsAHostPrefix) {
    EXPECT_EQ(shell_scheme_filter("ipc", ContentProtocol::http), "http://ipc.*");
    EXPECT_EQ(shell_scheme_filter("sorel", ContentProtocol::https), "https://sorel.*");
}

TEST(ShellScheme, RequestsBelongToTheSchemeTheirHostStartsWith) {
    struct Case {
        const char* url;
        ContentProtocol protocol;
        const char* scheme;  // null: the browser's own request
    };
    const Case cases[] = {
        {"http://ipc.localhost/plugin%3Aapp%7Cversion", ContentProtocol::http, "ipc"},
        {"http://sorel.localhost/index.html", ContentProtocol::http, "sorel"},
        {"https://sorel.localhost/", ContentProtocol::https, "sorel"},
        // The wrong protocol, a name without its dot, and names that only begin alike.
        {"https://ipc.localhost/x", ContentProtocol::http, nullptr},
        {"http://ipc.localhost/x", ContentProtocol::https, nullptr},
        {"http://ipc", ContentProtocol::http, nullptr},
        {"http://ipcx.localhost/", ContentProtocol::http, nullptr},
        {"http://sorelian.org/", ContentProtocol::http, nullptr},
        {"https://app.fendrel.org/login", ContentProtocol::https, nullptr},
        {"", ContentProtocol::http, nullptr},
    };
    const auto schemes = shell_schemes();
    for (const Case& c : cases) {
        // Names the address in a failure message, since the rows share the same assertions.
        SCOPED_TRACE(c.url);
        const ShellScheme* found = shell_scheme_for(c.url, schemes, c.protocol);
        if (c.scheme == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            // Stops the test here on null, because the next line reads through the pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, c.scheme);
        }
    }
}

TEST(ShellScheme, NavigationAddressServesShellContentOverHttp) {
    const auto external = base::Url::parse("https://app.fendrel.org/login");
    ASSERT_TRUE(external);
    EXPECT_EQ(navigation_address(ExternalUrl{*external}, ContentProtocol::http),
              "https://app.fendrel.org/login");
    EXPECT_EQ(navigation_address(AppUrl{"/index.html"}, ContentProtocol::http),
              "http://sorel.localhost/index.html");
    // A path without a leading slash gains one, while "/index.html" above keeps its single slash.
    EXPECT_EQ(navigation_address(AppUrl{"pages/a.html"}, ContentProtocol::https),
              "https://sorel.localhost/pages/a.html");
    const auto custom = base::Url::parse("sorel://localhost/a/b?c=1#d");
    ASSERT_TRUE(custom);
    EXPECT_EQ(navigation_address(CustomProtocolUrl{*custom}, ContentProtocol::http),
              "http://sorel.localhost/a/b?c=1#d");
}

TEST(ShellScheme, CustomSchemeEnginesNavigateToTheSchemeItself) {
    const auto external = base::Url::parse("https://app.fendrel.org/login");
    const auto custom = base::Url::parse("records://localhost/a/b?c=1#d");
    ASSERT_TRUE(external && custom);
    EXPECT_EQ(custom_scheme_navigation_address(ExternalUrl{*external}),
              "https://app.fendrel.org/login");
    // Extra leading slashes collapse into one, and the empty path below still gets the root slash.
    EXPECT_EQ(custom_scheme_navigation_address(AppUrl{"//index.html"}),
              "sorel://localhost/index.html");
    EXPECT_EQ(custom_scheme_navigation_address(AppUrl{""}), "sorel://localhost/");
    EXPECT_EQ(custom_scheme_navigation_address(CustomProtocolUrl{*custom}),
              "records://localhost/a/b?c=1#d");
}

}  // namespace
}  // namespace fendrel::window
