#include "bridge/origin.hpp"

#include <algorithm>
#include <variant>

#include "bridge/names.hpp"

namespace fendrel::bridge {

namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";

const base::Url& content_origin(ShellSchemeForm form, bool secure) {
    // Each parses at first use; the texts are fixed, so the parse cannot fail.
    static const base::Url http =
        *base::Url::parse(shell_scheme_origin(ShellSchemeForm::http_host, kContentSchemeName));
    static const base::Url https = *base::Url::parse(
        shell_scheme_origin(ShellSchemeForm::http_host, kContentSchemeName, true));
    static const base::Url custom =
        *base::Url::parse(shell_scheme_origin(ShellSchemeForm::custom_scheme, kContentSchemeName));
    if (form == ShellSchemeForm::custom_scheme) {
        return custom;
    }
    return secure ? https : http;
}

// The host as a name: a domain of a special URL, or the opaque host of a custom scheme's. An IP
// address is never one of the shell's hosts.
std::optional<std::string_view> host_name_of(const base::Url& url) {
    const auto& host = url.host_record();
    if (!host) {
        return std::nullopt;
    }
    if (const auto* domain = std::get_if<base::Domain>(&*host)) {
        return std::string_view(domain->name);
    }
    if (const auto* opaque = std::get_if<base::OpaqueHost>(&*host)) {
        return std::string_view(opaque->text);
    }
    return std::nullopt;
}

}  // namespace

OriginClassifier::OriginClassifier(std::optional<base::Url> asset_base, ShellSchemeForm form)
    : asset_base_(std::move(asset_base)), form_(form) {}

void OriginClassifier::add_application_scheme(std::string name) {
    std::scoped_lock lock(schemes_mutex_);
    application_schemes_.push_back(std::move(name));
}

bool OriginClassifier::is_application_scheme(std::string_view name) const {
    std::scoped_lock lock(schemes_mutex_);
    return std::find(application_schemes_.begin(), application_schemes_.end(), name) !=
           application_schemes_.end();
}

// Whether the address is one under which this engine's pages reach the shell scheme `name`.
bool OriginClassifier::is_own_scheme_address(const base::Url& url, std::string_view name) const {
    const std::optional<std::string_view> host = host_name_of(url);
    if (!host) {
        return false;
    }
    if (form_ == ShellSchemeForm::custom_scheme) {
        return url.scheme() == name && *host == kLocalhost;
    }
    return (url.scheme() == "http" || url.scheme() == "https") &&
           host->size() == name.size() + kLocalhostSuffix.size() && host->starts_with(name) &&
           host->ends_with(kLocalhostSuffix);
}

std::optional<std::string_view> OriginClassifier::application_scheme_of(
    const base::Url& url) const {
    const std::optional<std::string_view> host = host_name_of(url);
    if (!host) {
        return std::nullopt;
    }
    if (form_ == ShellSchemeForm::custom_scheme) {
        return *host == kLocalhost ? std::optional(url.scheme()) : std::nullopt;
    }
    if (host->size() <= kLocalhostSuffix.size() || !host->ends_with(kLocalhostSuffix)) {
        return std::nullopt;
    }
    return host->substr(0, host->size() - kLocalhostSuffix.size());
}

OriginClass OriginClassifier::classify(const base::Url& url) const {
    // The content origin follows the request's own security.
    const bool secure = url.scheme() == "https";
    const base::Url& content = content_origin(form_, secure);

    // The content origin's host, in any port.
    if (url.scheme() == content.scheme() && is_own_scheme_address(url, kContentSchemeName)) {
        return LocalOrigin{};
    }

    // A relative reference from the pages' base address.
    const base::Url& base = asset_base_ ? *asset_base_ : content;
    if (base::has_relative_reference(base, url)) {
        return LocalOrigin{};
    }

    // One of the application's own schemes.
    if (const auto name = application_scheme_of(url);
        name && is_application_scheme(*name) &&
        (form_ == ShellSchemeForm::custom_scheme || url.scheme() == content.scheme())) {
        return LocalOrigin{};
    }

    // Anything else is a remote page.
    return RemoteOrigin{url};
}

}  // namespace fendrel::bridge
