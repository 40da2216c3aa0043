/*
 * Answers questions about a URL held as one serialised string, href_, by cutting it at stored
 * offsets. The view getters do the cutting and the string getters return copies. search and hash
 * fold an empty component into "", while query and fragment tell it apart from a null one. Views
 * point into href_, so they hold only while the Url lives and is not modified. origin and
 * has_relative_reference build on these getters and on the stored host and port.
 */
#include "base/url.hpp"

#include "base/url_host.hpp"

namespace fendrel::base {

// The comparison is exact, so the scheme must already be lower-case.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return 80;
    }
    if (scheme == "https" || scheme == "wss") {
        return 443;
    }
    if (scheme == "ftp") {
        return 21;
    }
    return std::nullopt;
}

// file is special yet has no entry in default_port, so the two lists must not be merged.
bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ws" ||
           scheme == "wss" || scheme == "ftp";
}

// In "about:blank" the ':' is at 5 and the path "blank" is [6, 11). Credentials and host are empty
// ranges at 6, so their views give "" and has_credentials is false.
Url::Url()
    : href_("about:blank"),
      scheme_end_(5),
      username_begin_(6),
      username_end_(6),
      password_begin_(6),
      password_end_(6),
      host_begin_(6),
      host_end_(6),
      path_begin_(6),
      path_end_(11),
      opaque_path_(true) {}

std::string_view Url::scheme() const {
    return std::string_view(href_).substr(0, scheme_end_);
}

std::string Url::protocol() const {
    return href_.substr(0, scheme_end_ + 1);
}

std::string_view Url::username_view() const {
    return std::string_view(href_).substr(username_begin_, username_end_ - username_begin_);
}
std::string_view Url::password_view() const {
    return std::string_view(href_).substr(password_begin_, password_end_ - password_begin_);
}
std::string_view Url::hostname_view() const {
    return std::string_view(href_).substr(host_begin_, host_end_ - host_begin_);
}
std::string_view Url::pathname_view() const {
    return std::string_view(href_).substr(path_begin_, path_end_ - path_begin_);
}
std::optional<std::string_view> Url::query_view() const {
    if (query_begin_ == npos) {
        return std::nullopt;
    }
    // A query stops at the '#', or at the end of href_ when there is no fragment. In "a:b?x#y" the
    // '?' is at 3 and the '#' at 5, so the length is 5 - 3 - 1 = 1, giving "x".
    const std::size_t end = fragment_begin_ == npos ? href_.size() : fragment_begin_;
    return std::string_view(href_).substr(query_begin_ + 1, end - query_begin_ - 1);
}
std::optional<std::string_view> Url::fragment_view() const {
    if (fragment_begin_ == npos) {
        return std::nullopt;
    }
    return std::string_view(href_).substr(fragment_begin_ + 1);
}

std::string Url::username() const {
    return std::string(username_view());
}
std::string Url::password() const {
    return std::string(password_view());
}
std::string Url::hostname() const {
    return std::string(hostname_view());
}
std::string Url::pathname() const {
    return std::string(pathname_view());
}

std::string Url::host() const {
    if (!host_) {
        return {};
    }
    // The host and ":port" run up to the path, as no "/." comes between them when the host is
    // not null.
    return href_.substr(host_begin_, path_begin_ - host_begin_);
}

std::string Url::port() const {
    return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::search() const {
    const auto q = query_view();
    if (!q || q->empty()) {
        return {};
    }
    // The view leaves out the '?', so one more character is taken to bring it back.
    return href_.substr(query_begin_, q->size() + 1);
}

std::string Url::hash() const {
    const auto f = fragment_view();
    if (!f || f->empty()) {
        return {};
    }
    return href_.substr(fragment_begin_);
}

std::optional<std::string> Url::query() const {
    const auto q = query_view();
    if (!q) {
        return std::nullopt;
    }
    return std::string(*q);
}

std::optional<std::string> Url::fragment() const {
    const auto f = fragment_view();
    if (!f) {
        return std::nullopt;
    }
    return std::string(*f);
}

std::string Url::origin() const {
    const std::string_view s = scheme();
    if (s == "blob") {
        // The origin of the URL that the path holds, when that is an http(s) URL.
        auto inner = Url::parse(pathname_view());
        // An inner blob URL fails this test and gives "null", so the recursion goes no deeper than
        // one level.
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return inner->origin();
        }
        return "null";
    }
    if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
        // scheme "://" host [":" port]: the href without its credentials, up to the path.
        std::string out;
        out.reserve(scheme_end_ + 3 + (path_begin_ - host_begin_));
        out.append(href_, 0, scheme_end_);
        out.append("://");
        // Starting at the host skips any credentials, and running to the path brings the ":port"
        // along when href_ has one.
        out.append(href_, host_begin_, path_begin_ - host_begin_);
        return out;
    }
    return "null";  // file and every other scheme: an opaque origin
}

// Credentials are not compared, so URLs that differ only there can still agree. Two null hosts
// count as equal.
bool has_relative_reference(const Url& base, const Url& target) {
    return !base.has_opaque_path() && base.scheme() == target.scheme() &&
           base.host_record() == target.host_record() && base.port_number() == target.port_number();
}

}  // namespace fendrel::base
