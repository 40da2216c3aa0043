#include "base/url_pattern_init.hpp"

#include "base/url.hpp"
#include "base/url_pattern_canonicalize.hpp"
#include "base/url_pattern_error.hpp"
#include "base/url_pattern_parser.hpp"

namespace fendrel::base::url_pattern_detail {
namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
    // 1-3. A base URL's text is literal text in a pattern.
    if (type != InitType::pattern) {
        return std::string(input);
    }
    return escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
    // 1-2. Empty is not absolute; a leading "/" is.
    if (input.empty()) {
        return false;
    }
    if (input[0] == '/') {
        return true;
    }
    // 3. A URL's pathname has no other way to be absolute.
    if (type == InitType::url) {
        return false;
    }
    // 4-6. In a pattern, an escaped "/" or a group starting with "/" is.
    if (input.size() < 2) {
        return false;
    }
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Result<std::string> process_protocol_for_init(std::string_view value, InitType type) {
    // 1. Let strippedValue be value without one trailing ":".
    if (value.ends_with(':')) {
        value.remove_suffix(1);
    }
    // 2-3. A pattern keeps its text; a URL's protocol is canonicalised.
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_protocol(value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init
Result<std::string> process_username_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_username(value);
}

// https://urlpattern.spec.whatwg.org/#process-password-for-init
Result<std::string> process_password_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_password(value);
}

// https://urlpattern.spec.whatwg.org/#process-hostname-for-init
Result<std::string> process_hostname_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_hostname(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
Result<std::string> process_port_for_init(std::string_view port_value,
                                          std::string_view protocol_value, InitType type) {
    if (type == InitType::pattern) {
        return std::string(port_value);
    }
    return canonicalize_port(port_value, protocol_value);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Result<std::string> process_pathname_for_init(std::string_view pathname_value,
                                              std::string_view protocol_value, InitType type) {
    // 1. A pattern keeps its text.
    if (type == InitType::pattern) {
        return std::string(pathname_value);
    }
    // 2. A special (or unknown) scheme has a hierarchical path.
    if (protocol_value.empty() || is_special_scheme(protocol_value)) {
        return canonicalize_pathname(pathname_value);
    }
    // 3. Any other scheme's path is opaque.
    return canonicalize_opaque_pathname(pathname_value);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
Result<std::string> process_search_for_init(std::string_view value, InitType type) {
    // 1. Let strippedValue be value without one leading "?".
    if (value.starts_with('?')) {
        value.remove_prefix(1);
    }
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_search(value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
Result<std::string> process_hash_for_init(std::string_view value, InitType type) {
    // 1. Let strippedValue be value without one leading "#".
    if (value.starts_with('#')) {
        value.remove_prefix(1);
    }
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize_hash(value);
}

// Sets `field` from `processed` when the init gives the component.
Result<void> assign(std::optional<std::string>& field, Result<std::string> processed) {
    if (!processed) {
        return std::unexpected(processed.error());
    }
    field = std::move(*processed);
    return {};
}

}  // namespace

Result<UrlPatternInit> process_url_pattern_init(const UrlPatternInit& init, InitType type,
                                                const UrlPatternInit& initial) {
    // 1-9. Let result start with the given component values.
    UrlPatternInit result = initial;
    result.base_url.reset();
    // 10-11. Components the init leaves out come from its base URL.
    std::optional<Url> base_url;
    if (init.base_url) {
        // 1-2. Let baseURL be the result of parsing init["baseURL"]; failure is an error.
        auto parsed = Url::parse(*init.base_url);
        if (!parsed) {
            if (parsed.error().message() == kUrlIdnaUnsupported) {
                return std::unexpected(unsupported_construct("internationalised domain name"));
            }
            return std::unexpected(
                invalid_pattern("invalid base URL: " + parsed.error().message()));
        }
        base_url = std::move(*parsed);
        const Url& base = *base_url;
        // 3. The protocol, unless given.
        if (!init.protocol) {
            result.protocol = process_base_url_string(base.scheme(), type);
        }
        // 4-5. Credentials only for a URL, and only when nothing before them is given.
        if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port &&
            !init.username) {
            result.username = process_base_url_string(base.username_view(), type);
        }
        if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port &&
            !init.username && !init.password) {
            result.password = process_base_url_string(base.password_view(), type);
        }
        // 6. The hostname, unless a protocol or hostname is given.
        if (!init.protocol && !init.hostname) {
            result.hostname = process_base_url_string(base.hostname_view(), type);
        }
        // 7. The port, unless something before it is given.
        if (!init.protocol && !init.hostname && !init.port) {
            result.port = base.port();
        }
        // 8. The pathname, likewise.
        if (!init.protocol && !init.hostname && !init.port && !init.pathname) {
            result.pathname = process_base_url_string(base.pathname_view(), type);
        }
        // 9. The search, likewise.
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search) {
            result.search =
                process_base_url_string(base.query_view().value_or(std::string_view()), type);
        }
        // 10. The hash, likewise.
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
            !init.hash) {
            result.hash =
                process_base_url_string(base.fragment_view().value_or(std::string_view()), type);
        }
    }
    // 12-15. The components the init gives.
    if (init.protocol) {
        if (auto r = assign(result.protocol, process_protocol_for_init(*init.protocol, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    if (init.username) {
        if (auto r = assign(result.username, process_username_for_init(*init.username, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    if (init.password) {
        if (auto r = assign(result.password, process_password_for_init(*init.password, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    if (init.hostname) {
        if (auto r = assign(result.hostname, process_hostname_for_init(*init.hostname, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    // 16. Let resultProtocolString be result["protocol"], or else "".
    const std::string result_protocol_string = result.protocol.value_or("");
    // 17. The port, canonicalised for that protocol.
    if (init.port) {
        if (auto r = assign(result.port,
                            process_port_for_init(*init.port, result_protocol_string, type));
            !r) {
            return std::unexpected(r.error());
        }
    }
    // 18. The pathname, resolved against the base URL's path when relative.
    if (init.pathname) {
        // 1. Set result["pathname"] to init["pathname"].
        std::string pathname = *init.pathname;
        // 2. A relative pathname replaces the last segment of the base URL's path.
        if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            // 1. Let baseURLPath be the result of processing the base URL's path.
            const std::string base_url_path =
                process_base_url_string(base_url->pathname_view(), type);
            // 2-3. Keep it up to and including its last "/", then append the pathname.
            const std::size_t slash_index = base_url_path.rfind('/');
            if (slash_index != std::string::npos) {
                pathname = base_url_path.substr(0, slash_index + 1) + pathname;
            }
        }
        // 3. Process pathname for init.
        if (auto r = assign(result.pathname,
                            process_pathname_for_init(pathname, result_protocol_string, type));
            !r) {
            return std::unexpected(r.error());
        }
    }
    // 19-20. The search and hash.
    if (init.search) {
        if (auto r = assign(result.search, process_search_for_init(*init.search, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    if (init.hash) {
        if (auto r = assign(result.hash, process_hash_for_init(*init.hash, type)); !r) {
            return std::unexpected(r.error());
        }
    }
    // 21. Return result.
    return result;
}

}  // namespace fendrel::base::url_pattern_detail
