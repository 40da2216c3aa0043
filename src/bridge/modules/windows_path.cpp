#include "bridge/modules/windows_path.hpp"

#include <cstddef>
#include <optional>

#include "bridge/modules/path_text.hpp"

// The algorithms follow Node.js's path.win32, whose results page code commonly expects; indices
// are signed as there.
namespace fendrel::bridge::windows_path {

namespace {

using Index = std::ptrdiff_t;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives '\0' outside the text, which is no separator, so scans can probe an index without a bounds
// check of their own.
char at(std::string_view text, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)]
                                                               : '\0';
}

std::string_view slice(std::string_view text, Index from, Index to) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string normalize_string(std::string_view path, bool allow_above_root) {
    return path_text::normalize_segments(path, allow_above_root, &is_separator, '\\');
}

// The root of a path: a drive ("C:"), a UNC share ("\\server\share") or a lone separator.
struct Root {
    // Empty when the path names neither a drive nor a complete share.
    std::string device;
    // Index where the text after the root starts.
    Index end = 0;
    // A drive alone does not make a path absolute: "C:x" has a device but depends on the current
    // directory of that drive.
    bool absolute = false;
    bool whole_path_is_share = false;  // "\\server\share" with nothing after it
};

Root parse_root(std::string_view path) {
    Root root;
    const Index length = static_cast<Index>(path.size());
    if (length == 0) {
        return root;
    }
    const char first = path[0];
    if (length == 1) {
        if (is_separator(first)) {
            root.end = 1;
            root.absolute = true;
        }
        return root;
    }
    if (is_separator(first)) {
        root.absolute = true;
        root.end = 1;
        if (!is_separator(path[1])) {
            return root;
        }
        // A UNC root: two separators, a server, separators, a share.
        Index j = 2;
        Index last = j;
        while (j < length && !is_separator(at(path, j))) {
            ++j;
        }
        if (j < length && j != last) {
            const std::string_view server = slice(path, last, j);
            last = j;
            while (j < length && is_separator(at(path, j))) {
                ++j;
            }
            if (j < length && j != last) {
                last = j;
                while (j < length && !is_separator(at(path, j))) {
                    ++j;
                }
                if (j == length || j != last) {
                    root.device =
                        "\\\\" + std::string(server) + "\\" + std::string(slice(path, last, j));
                    root.end = j;
                    root.whole_path_is_share = j == length;
                }
            }
        }
        return root;
    }
    if (is_drive_letter(first) && path[1] == ':') {
        root.device = std::string(path.substr(0, 2));
        root.end = 2;
        if (length > 2 && is_separator(path[2])) {
            root.absolute = true;
            root.end = 3;
        }
    }
    return root;
}

}  // namespace

bool is_absolute(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    if (is_separator(path[0])) {
        return true;
    }
    return path.size() > 2 && is_drive_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
}

std::string normalize(std::string_view path) {
    const Index length = static_cast<Index>(path.size());
    if (length == 0) {
        return ".";
    }
    if (length == 1) {
        return path[0] == '/' ? "\\" : std::string(path);
    }

    const Root root = parse_root(path);
    if (root.whole_path_is_share) {
        return root.device + "\\";
    }
    std::string tail =
        root.end < length
            ? normalize_string(path.substr(static_cast<std::size_t>(root.end)), !root.absolute)
            : std::string();
    if (tail.empty() && !root.absolute) {
        tail = ".";
    }
    if (!tail.empty() && is_separator(path.back())) {
        tail += '\\';
    }
    if (root.device.empty()) {
        return root.absolute ? "\\" + tail : tail;
    }
    return root.absolute ? root.device + "\\" + tail : root.device + tail;
}

std::string join(std::span<const std::string> parts) {
    std::optional<std::string> joined;
    std::string_view first_part;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!joined) {
            joined = part;
            first_part = part;
        } else {
            *joined += '\\';
            *joined += part;
        }
    }
    if (!joined) {
        return ".";
    }

    // A joined path must not turn into a UNC path by accident ("\\" + "server"), unless the first
    // part was one already.
    bool needs_replace = true;
    std::size_t slash_count = 0;
    if (is_separator(first_part[0])) {
        ++slash_count;
        if (first_part.size() > 1 && is_separator(first_part[1])) {
            ++slash_count;
            if (first_part.size() > 2) {
                if (is_separator(first_part[2])) {
                    ++slash_count;
                } else {
                    needs_replace = false;
                }
            }
        }
    }
    if (needs_replace) {
        while (slash_count < joined->size() && is_separator((*joined)[slash_count])) {
            ++slash_count;
        }
        if (slash_count >= 2) {
            joined = "\\" + joined->substr(slash_count);
        }
    }
    return normalize(*joined);
}

std::string resolve(std::span<const std::string> parts,
                    const std::function<std::string()>& current_directory) {
    std::string resolved_device;
    std::string resolved_tail;
    bool resolved_absolute = false;

    for (Index i = static_cast<Index>(parts.size()) - 1; i >= -1; --i) {
        std::string path;
        if (i >= 0) {
            path = parts[static_cast<std::size_t>(i)];
            if (path.empty()) {
                continue;
            }
        } else if (resolved_device.empty()) {
            path = current_directory();
        } else {
            // A drive-relative path ("D:x") on another drive than the current one starts at that
            // drive's root.
            path = current_directory();
            if (lower(path.substr(0, 2)) != lower(resolved_device) || path.size() < 3 ||
                path[2] != '\\') {
                path = resolved_device + "\\";
            }
        }

        const Root root = parse_root(path);
        if (!root.device.empty()) {
            if (!resolved_device.empty()) {
                if (lower(root.device) != lower(resolved_device)) {
                    continue;
                }
            } else {
                resolved_device = root.device;
            }
        }
        if (resolved_absolute) {
            if (!resolved_device.empty()) {
                break;
            }
        } else {
            resolved_tail = path.substr(static_cast<std::size_t>(root.end)) + "\\" + resolved_tail;
            resolved_absolute = root.absolute;
            if (root.absolute && !resolved_device.empty()) {
                break;
            }
        }
    }

    resolved_tail = normalize_string(resolved_tail, !resolved_absolute);
    if (resolved_absolute) {
        return resolved_device + "\\" + resolved_tail;
    }
    std::string result = resolved_device + resolved_tail;
    return result.empty() ? "." : result;
}

std::string dirname(std::string_view path) {
    const Index length = static_cast<Index>(path.size());
    if (length == 0) {
        return ".";
    }
    if (length == 1) {
        return is_separator(path[0]) ? std::string(path) : ".";
    }

    Index root_end = -1;
    Index offset = 0;
    if (is_separator(path[0])) {
        root_end = offset = 1;
        const Root root = parse_root(path);
        if (root.whole_path_is_share) {
            return std::string(path);
        }
        if (!root.device.empty()) {
            root_end = offset = root.end + 1;
        }
    } else if (is_drive_letter(path[0]) && path[1] == ':') {
        root_end = length > 2 && is_separator(path[2]) ? 3 : 2;
        offset = root_end;
    }

    Index end = -1;
    bool matched_slash = true;
    for (Index i = length - 1; i >= offset; --i) {
        if (is_separator(path[static_cast<std::size_t>(i)])) {
            if (!matched_slash) {
                end = i;
                break;
            }
        } else {
            matched_slash = false;
        }
    }
    if (end == -1) {
        if (root_end == -1) {
            return ".";
        }
        end = root_end;
    }
    return std::string(path.substr(0, static_cast<std::size_t>(end)));
}

namespace {

// Names start after a drive ("C:").
std::size_t names_start(std::string_view path) {
    // Without this skip the last name of "C:a.txt" would include the drive; with it the name is
    // "a.txt".
    return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::string basename(std::string_view path, std::string_view suffix) {
    return path_text::last_name(path, names_start(path), suffix, &is_separator);
}

std::string extname(std::string_view path) {
    return path_text::extension(path, names_start(path), &is_separator);
}

}  // namespace fendrel::bridge::windows_path
