#include "base/http.hpp"

#include <algorithm>

#include "base/ascii_scan.hpp"

namespace fendrel::base {

void HeaderMap::append(std::string name, std::string value) {
    // A later spelling of a known name takes the first one, so the map shows one name per field.
    for (const HeaderEntry& entry : entries_) {
        if (equals_ignoring_ascii_case(entry.name, name)) {
            name = entry.name;
            break;
        }
    }
    entries_.emplace_back(std::move(name), std::move(value));
}

void HeaderMap::set(std::string name, std::string value) {
    auto first = std::find_if(entries_.begin(), entries_.end(), [&](const HeaderEntry& entry) {
        return equals_ignoring_ascii_case(entry.name, name);
    });
    if (first == entries_.end()) {
        entries_.push_back({std::move(name), std::move(value)});
        return;
    }
    first->value = std::move(value);
    auto later = std::remove_if(std::next(first), entries_.end(), [&](const HeaderEntry& entry) {
        return equals_ignoring_ascii_case(entry.name, name);
    });
    entries_.erase(later, entries_.end());
}

std::optional<std::string_view> HeaderMap::get(std::string_view name) const {
    for (const HeaderEntry& entry : entries_) {
        if (equals_ignoring_ascii_case(entry.name, name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> HeaderMap::get_all(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const HeaderEntry& entry : entries_) {
        if (equals_ignoring_ascii_case(entry.name, name)) {
            values.emplace_back(entry.value);
        }
    }
    return values;
}

bool HeaderMap::contains(std::string_view name) const {
    return get(name).has_value();
}

std::size_t HeaderMap::erase(std::string_view name) {
    return std::erase_if(entries_, [&](const HeaderEntry& entry) {
        return equals_ignoring_ascii_case(entry.name, name);
    });
}

// https://www.rfc-editor.org/rfc/rfc9110#section-15 (plus 418, 425, 428, 429, 431 and 451 of
// their own RFCs, which are common enough to be met)
std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 102:
            return "Processing";
        case 103:
            return "Early Hints";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 207:
            return "Multi-Status";
        case 208:
            return "Already Reported";
        case 226:
            return "IM Used";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 305:
            return "Use Proxy";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Content";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 425:
            return "Too Early";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return "";
    }
}

bool is_visible_ascii(std::string_view header_value) {
    // Tabs are rare: the quick scan answers for nearly every value.
    if (is_printable_ascii_without(header_value, '\x7F', '\x7F')) {
        return true;
    }
    return std::all_of(header_value.begin(), header_value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
    });
}

}  // namespace fendrel::base
