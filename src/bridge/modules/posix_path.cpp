#include "bridge/modules/posix_path.hpp"

#include "bridge/modules/path_text.hpp"

namespace fendrel::bridge::posix_path {

namespace {

bool is_separator(char c) {
    return c == '/';
}

// The normalized form of `path` given whether it is absolute; "." for an empty relative path.
std::string normalized(std::string_view path, bool absolute, bool trailing_separator) {
    std::string names = path_text::normalize_segments(path, !absolute, &is_separator, '/');
    if (names.empty()) {
        return absolute ? "/" : (trailing_separator ? "./" : ".");
    }
    if (trailing_separator) {
        names += '/';
    }
    return absolute ? "/" + names : names;
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    return normalized(path, is_absolute(path), path.back() == '/');
}

std::string join(std::span<const std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts,
                    const std::function<std::string()>& current_directory) {
    std::string resolved;
    bool absolute = false;
    for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
        if (part->empty()) {
            continue;
        }
        resolved = resolved.empty() ? *part : *part + "/" + resolved;
        absolute = is_absolute(*part);
    }
    if (!absolute) {
        const std::string current = current_directory();
        if (!current.empty()) {
            resolved = resolved.empty() ? current : current + "/" + resolved;
            absolute = is_absolute(current);
        }
    }
    return normalized(resolved, absolute, false);
}

std::string dirname(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    const bool has_root = path.front() == '/';
    std::size_t end = 0;
    bool found = false;
    bool matched_slash = true;
    for (std::size_t i = path.size() - 1; i >= 1; --i) {
        if (path[i] == '/') {
            if (!matched_slash) {
                end = i;
                found = true;
                break;
            }
        } else {
            matched_slash = false;
        }
    }
    if (!found) {
        return has_root ? "/" : ".";
    }
    if (has_root && end == 1) {
        return "//";
    }
    return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::string_view suffix) {
    return path_text::last_name(path, 0, suffix, &is_separator);
}

std::string extname(std::string_view path) {
    return path_text::extension(path, 0, &is_separator);
}

}  // namespace fendrel::bridge::posix_path
