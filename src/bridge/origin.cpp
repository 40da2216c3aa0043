#include "bridge/origin.hpp"

#include <algorithm>
#include <variant>

namespace fendrel::bridge {

namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

const base::Url& content_origin(bool secure) {
    // Both parse at first use; the texts are fixed, so the parse cannot fail.
    static const base::Url http = *base::Url::parse("http://sorel.localhost");
    static const base::Url https = *base::Url::parse("https://sorel.localhost");
    return secure ? https : http;
}

std::optional<std::string_view> domain_of(const base::Url& url) {
    const auto& host = url.host_record();
    if (!host)
        return std::nullopt;
    if (const auto* domain = std::get_if<base::Domain>(&*host))
        return std::string_view(domain->name);
    return std::nullopt;
}

}  // namespace

OriginClassifier::OriginClassifier(std::optional<base::Url> asset_base)
    : asset_base_(std::move(asset_base)) {}

void OriginClassifier::add_application_scheme(std::string name) {
    std::scoped_lock lock(schemes_mutex_);
    application_schemes_.push_back(std::move(name));
}

bool OriginClassifier::is_application_scheme_host(std::string_view hostname) const {
    if (hostname.size() <= kLocalhostSuffix.size() || !hostname.ends_with(kLocalhostSuffix))
        return false;
    const std::string_view name = hostname.substr(0, hostname.size() - kLocalhostSuffix.size());
    std::scoped_lock lock(schemes_mutex_);
    return std::find(application_schemes_.begin(), application_schemes_.end(), name) !=
           application_schemes_.end();
}

OriginClass OriginClassifier::classify(const base::Url& url) const {
    // 1-2. The content origin follows the request's own security.
    const bool secure = url.scheme() == "https";
    const base::Url& content = content_origin(secure);
    const std::optional<std::string_view> domain = domain_of(url);

    // 3. The content origin's host, in any port. An IP address is never that host.
    if (url.scheme() == content.scheme() && domain == kContentHost)
        return LocalOrigin{};

    // 4. A relative reference from the pages' base address.
    const base::Url& base = asset_base_ ? *asset_base_ : content;
    if (base::has_relative_reference(base, url))
        return LocalOrigin{};

    // 5. One of the application's own schemes.
    if (domain && url.scheme() == content.scheme() && is_application_scheme_host(*domain))
        return LocalOrigin{};

    // 6.
    return RemoteOrigin{url};
}

}  // namespace fendrel::bridge
