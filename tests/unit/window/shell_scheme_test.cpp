#include "window/shell_scheme.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fendrel::window {
namespace {

std::vector<ShellScheme> shell_schemes() {
    return {{"ipc", nullptr}, {"sorel", nullptr}};
}

TEST(ShellScheme, FilterNamesTheSchemeAsAHostPrefix) {
    EXPECT_EQ(shell_scheme_filter("ipc", SchemeProtocol::http), "http://ipc.*");
    EXPECT_EQ(shell_scheme_filter("sorel", SchemeProtocol::https), "https://sorel.*");
}

TEST(ShellScheme, RequestsBelongToTheSchemeTheirHostStartsWith) {
    struct Case {
        const char* url;
        SchemeProtocol protocol;
        const char* scheme;  // null: the browser's own request
    };
    const Case cases[] = {
        {"http://ipc.localhost/plugin%3Aapp%7Cversion", SchemeProtocol::http, "ipc"},
        {"http://sorel.localhost/index.html", SchemeProtocol::http, "sorel"},
        {"https://sorel.localhost/", SchemeProtocol::https, "sorel"},
        // The wrong protocol, a name without its dot, and names that only begin alike.
        {"https://ipc.localhost/x", SchemeProtocol::http, nullptr},
        {"http://ipc.localhost/x", SchemeProtocol::https, nullptr},
        {"http://ipc", SchemeProtocol::http, nullptr},
        {"http://ipcx.localhost/", SchemeProtocol::http, nullptr},
        {"http://sorelian.org/", SchemeProtocol::http, nullptr},
        {"https://app.fendrel.org/login", SchemeProtocol::https, nullptr},
        {"", SchemeProtocol::http, nullptr},
    };
    const auto schemes = shell_schemes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ShellScheme* found = shell_scheme_for(c.url, schemes, c.protocol);
        if (c.scheme == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, c.scheme);
        }
    }
}

TEST(ShellScheme, NavigationAddressServesShellContentOverHttp) {
    const auto external = base::Url::parse("https://app.fendrel.org/login");
    ASSERT_TRUE(external);
    EXPECT_EQ(navigation_address(ExternalUrl{*external}, SchemeProtocol::http),
              "https://app.fendrel.org/login");
    EXPECT_EQ(navigation_address(AppUrl{"/index.html"}, SchemeProtocol::http),
              "http://sorel.localhost/index.html");
    EXPECT_EQ(navigation_address(AppUrl{"pages/a.html"}, SchemeProtocol::https),
              "https://sorel.localhost/pages/a.html");
    const auto custom = base::Url::parse("sorel://localhost/a/b?c=1#d");
    ASSERT_TRUE(custom);
    EXPECT_EQ(navigation_address(CustomProtocolUrl{*custom}, SchemeProtocol::http),
              "http://sorel.localhost/a/b?c=1#d");
}

TEST(ShellScheme, CustomSchemeEnginesNavigateToTheSchemeItself) {
    const auto external = base::Url::parse("https://app.fendrel.org/login");
    const auto custom = base::Url::parse("records://localhost/a/b?c=1#d");
    ASSERT_TRUE(external && custom);
    EXPECT_EQ(custom_scheme_navigation_address(ExternalUrl{*external}),
              "https://app.fendrel.org/login");
    EXPECT_EQ(custom_scheme_navigation_address(AppUrl{"//index.html"}),
              "sorel://localhost/index.html");
    EXPECT_EQ(custom_scheme_navigation_address(AppUrl{""}), "sorel://localhost/");
    EXPECT_EQ(custom_scheme_navigation_address(CustomProtocolUrl{*custom}),
              "records://localhost/a/b?c=1#d");
}

}  // namespace
}  // namespace fendrel::window
