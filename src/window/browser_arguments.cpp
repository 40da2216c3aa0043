#include "window/browser_arguments.hpp"

namespace fendrel::window {

namespace {

constexpr std::string_view default_arguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
constexpr std::string_view autoplay_argument = " --autoplay-policy=no-user-gesture-required";

bool is_supported_proxy_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "socks5";
}

// "--proxy-server=<scheme>://<host>:<port>". The URL parser drops a scheme's default port, so
// "http://proxy:80" comes back with the default; a socks5 address without a port leaves the
// port to the browser.
std::string proxy_argument(const base::Url& proxy) {
    std::string argument =
        " --proxy-server=" + std::string(proxy.scheme()) + "://" + proxy.hostname();
    if (const auto port = proxy.port_number().has_value() ? proxy.port_number()
                                                          : base::default_port(proxy.scheme())) {
        argument += ":" + std::to_string(*port);
    }
    return argument;
}

}  // namespace

base::Result<void> check_proxy_url(const window::WindowConfig& config) {
    if (config.proxy_url && !is_supported_proxy_scheme(config.proxy_url->scheme())) {
        return std::unexpected(base::Error("Invalid proxy url"));
    }
    return {};
}

base::Result<std::string> browser_arguments(const window::WindowConfig& config) {
    if (config.additional_browser_args) {
        return *config.additional_browser_args;
    }
    if (auto checked = check_proxy_url(config); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    std::string arguments(default_arguments);
    // Pages may start media without a click: the shell hosts its own application.
    arguments += autoplay_argument;
    if (config.proxy_url) {
        arguments += proxy_argument(*config.proxy_url);
    }
    return arguments;
}

}  // namespace fendrel::window
