/*
 * Builds the addresses and filters for shell schemes and finds the scheme a request belongs to.
 * The protocol picks one prefix, shared by the filter, the lookup and navigation_address, so an
 * address built for a custom scheme has the form shell_scheme_for looks for.
 * custom_scheme_navigation_address stands apart: it takes no protocol and uses neither prefix.
 */
#include "window/shell_scheme.hpp"

#include <variant>

namespace fendrel::window {

namespace {

std::string_view prefix_of(ContentProtocol protocol) {
    return protocol == ContentProtocol::https ? "https://" : "http://";
}

}  // namespace

std::string shell_scheme_filter(std::string_view name, ContentProtocol protocol) {
    std::string filter(prefix_of(protocol));
    filter.append(name);
    filter.append(".*");
    return filter;
}

const ShellScheme* shell_scheme_for(std::string_view url, std::span<const ShellScheme> schemes,
                                    ContentProtocol protocol) {
    const std::string_view prefix = prefix_of(protocol);
    if (!url.starts_with(prefix)) {
        return nullptr;
    }
    const std::string_view rest = url.substr(prefix.size());
    for (const ShellScheme& scheme : schemes) {
        if (rest.size() > scheme.name.size() && rest.starts_with(scheme.name) &&
            rest[scheme.name.size()] == '.') {
            return &scheme;
        }
    }
    return nullptr;
}

std::string navigation_address(const WindowUrl& url, ContentProtocol protocol) {
    if (const auto* external = std::get_if<ExternalUrl>(&url)) {
        return external->url.href();
    }
    std::string address(prefix_of(protocol));
    if (const auto* content = std::get_if<AppUrl>(&url)) {
        std::string_view path = content->path;
        while (path.starts_with('/')) {
            path.remove_prefix(1);
        }
        address.append("sorel.localhost/");
        address.append(path);
        return address;
    }
    const base::Url& custom = std::get<CustomProtocolUrl>(url).url;
    const std::string host = custom.hostname();
    address.append(custom.scheme());
    address.push_back('.');
    // An empty host becomes "localhost", so a host name still follows the scheme and its dot.
    address.append(host.empty() ? "localhost" : host);
    address.append(custom.pathname());
    address.append(custom.search());
    address.append(custom.hash());
    return address;
}

}  // namespace fendrel::window

namespace fendrel::window {

std::string custom_scheme_navigation_address(const WindowUrl& url) {
    if (const auto* external = std::get_if<ExternalUrl>(&url)) {
        return external->url.href();
    }
    if (const auto* content = std::get_if<AppUrl>(&url)) {
        std::string_view path = content->path;
        while (path.starts_with('/')) {
            path.remove_prefix(1);
        }
        return "sorel://localhost/" + std::string(path);
    }
    return std::get<CustomProtocolUrl>(url).url.href();
}

}  // namespace fendrel::window
