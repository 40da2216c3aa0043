/*
 * Supplies the start address set at build time and the configuration of the main window that opens
 * it. The address is parsed on each call, so a malformed one surfaces as an error naming it,
 * before any configuration is made.
 */
#include "app/product.hpp"

#include <string>
#include <utility>

namespace fendrel::app {

std::string_view start_url() {
    return FENDREL_START_URL;
}

base::Result<window::WindowConfig> main_window_config() {
    auto start = base::Url::parse(start_url());
    if (!start) {
        return std::unexpected(base::Error("the start address " + std::string(start_url()) +
                                           " is not a URL: " + start.error().message()));
    }
    window::WindowConfig config;
    config.label = "main";
    config.url = window::ExternalUrl{std::move(*start)};
    config.title = std::string(kProductName);
    config.width = 1280.0;
    config.height = 800.0;
    config.min_width = 1024.0;
    config.min_height = 640.0;
    config.center = true;
    config.maximized = true;
    return config;
}

}  // namespace fendrel::app
