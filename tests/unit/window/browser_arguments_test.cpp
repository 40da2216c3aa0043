/*
 * Checks how a window configuration becomes the browser's argument string. With nothing set it is
 * the built-in defaults, a proxy adds one switch after them, and the configuration's own arguments
 * replace both. The result holds either the string or an error, and check_proxy_url has to agree
 * with it on the schemes that are refused.
 */
#include "window/browser_arguments.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fendrel::window {
namespace {

constexpr const char* defaults =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required";

// Sets the proxy alone, so additional_browser_args stays unset and the defaults remain in the
// result.
window::WindowConfig with_proxy(const char* address) {
    window::WindowConfig config;
    auto url = base::Url::parse(address);
    EXPECT_TRUE(url) << address;
    config.proxy_url = *url;
    return config;
}

TEST(BrowserArgumentsTest, DefaultsWithoutProxyOrOwnArguments) {
    EXPECT_EQ(browser_arguments(window::WindowConfig{}), defaults);
}

TEST(BrowserArgumentsTest, OwnArgumentsAreUsedVerbatim) {
    // This ftp proxy would be refused by itself, so a successful result shows that own arguments
    // bypass the proxy as well as the defaults.
    window::WindowConfig config = with_proxy("ftp://proxy.example:21");
    config.additional_browser_args = "  --lang=de --disable-gpu ";
    EXPECT_EQ(browser_arguments(config), "  --lang=de --disable-gpu ");
    // An empty string still counts as set: it gives no arguments rather than the defaults.
    config.additional_browser_args = "";
    EXPECT_EQ(browser_arguments(config), "");
}

TEST(BrowserArgumentsTest, ProxyAddressesBecomeTheProxySwitch) {
    struct Case {
        const char* proxy;
        std::string expected_switch;
    };
    const Case cases[] = {
        {"http://proxy.example:3128", "--proxy-server=http://proxy.example:3128"},
        {"socks5://10.0.0.1:1080", "--proxy-server=socks5://10.0.0.1:1080"},
        {"HTTP://Proxy.Example:8080/ignored/path", "--proxy-server=http://proxy.example:8080"},
        // The parser drops the default port; the switch still names it.
        {"http://proxy.example:80", "--proxy-server=http://proxy.example:80"},
        {"http://proxy.example", "--proxy-server=http://proxy.example:80"},
        {"http://[::1]:3128", "--proxy-server=http://[::1]:3128"},
        {"socks5://proxy.example", "--proxy-server=socks5://proxy.example"},
    };
    // A missing http port comes out as 80, but a socks5 address without a port stays without one.
    for (const auto& c : cases) {
        EXPECT_EQ(browser_arguments(with_proxy(c.proxy)),
                  std::string(defaults) + " " + c.expected_switch)
            << c.proxy;
    }
}

TEST(BrowserArgumentsTest, OtherProxySchemesAreRefused) {
    for (const char* proxy : {"https://proxy.example:443", "socks4://proxy.example:1080",
                              "socks://proxy.example:1080", "ftp://proxy.example"}) {
        const auto config = with_proxy(proxy);
        const auto arguments = browser_arguments(config);
        // Stops the test here, because error() may only be read from a failed result.
        ASSERT_FALSE(arguments) << proxy;
        EXPECT_EQ(arguments.error().message(), "Invalid proxy url");
        EXPECT_FALSE(check_proxy_url(config)) << proxy;
    }
    EXPECT_TRUE(check_proxy_url(with_proxy("socks5://proxy.example:1080")));
    EXPECT_TRUE(check_proxy_url(window::WindowConfig{}));
}

}  // namespace
}  // namespace fendrel::window
