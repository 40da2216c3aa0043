#include "bridge/modules/path_text.hpp"

// Indices are signed as in the algorithms these follow.
namespace fendrel::bridge::path_text {

namespace {

using Index = std::ptrdiff_t;

// Half-open range [from, to), with 0 <= from <= to: a negative index would become a huge unsigned
// one, and substr throws when the start lies past the end.
std::string_view slice(std::string_view text, Index from, Index to) {
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

}  // namespace

std::string normalize_segments(std::string_view path, bool allow_above_root,
                               IsSeparator is_separator, char separator) {
    std::string res;
    Index last_segment_length = 0;
    Index last_slash = -1;
    int dots = 0;
    char code = 0;
    const Index length = static_cast<Index>(path.size());
    for (Index i = 0; i <= length; ++i) {
        if (i < length) {
            code = path[static_cast<std::size_t>(i)];
        } else if (is_separator(code)) {
            break;
        } else {
            code = '/';
        }

        if (is_separator(code)) {
            if (last_slash == i - 1 || dots == 1) {
                // An empty or "." segment.
            } else if (dots == 2) {
                const Index res_length = static_cast<Index>(res.size());
                if (res_length < 2 || last_segment_length != 2 || res.back() != '.' ||
                    res[res.size() - 2] != '.') {
                    if (res_length > 2) {
                        const std::size_t last = res.rfind(separator);
                        if (last == std::string::npos) {
                            res.clear();
                            last_segment_length = 0;
                        } else {
                            res.resize(last);
                            const std::size_t previous = res.rfind(separator);
                            last_segment_length =
                                static_cast<Index>(res.size()) - 1 -
                                (previous == std::string::npos ? -1 : static_cast<Index>(previous));
                        }
                        last_slash = i;
                        dots = 0;
                        continue;
                    }
                    if (res_length != 0) {
                        res.clear();
                        last_segment_length = 0;
                        last_slash = i;
                        dots = 0;
                        continue;
                    }
                }
                if (allow_above_root) {
                    if (!res.empty()) {
                        res += separator;
                    }
                    res += "..";
                    last_segment_length = 2;
                }
            } else {
                if (!res.empty()) {
                    res += separator;
                }
                res += slice(path, last_slash + 1, i);
                last_segment_length = i - last_slash - 1;
            }
            last_slash = i;
            dots = 0;
        } else if (code == '.' && dots != -1) {
            ++dots;
        } else {
            dots = -1;
        }
    }
    return res;
}

std::string last_name(std::string_view path, std::size_t first, std::string_view suffix,
                      IsSeparator is_separator) {
    Index start = static_cast<Index>(first);
    const Index lowest = start;
    Index end = -1;
    bool matched_slash = true;
    const Index length = static_cast<Index>(path.size());

    if (!suffix.empty() && suffix.size() <= path.size()) {
        if (suffix == path) {
            return {};
        }
        Index suffix_index = static_cast<Index>(suffix.size()) - 1;
        Index first_non_slash_end = -1;
        for (Index i = length - 1; i >= lowest; --i) {
            const char code = path[static_cast<std::size_t>(i)];
            if (is_separator(code)) {
                if (!matched_slash) {
                    start = i + 1;
                    break;
                }
            } else {
                if (first_non_slash_end == -1) {
                    matched_slash = false;
                    first_non_slash_end = i + 1;
                }
                if (suffix_index >= 0) {
                    if (code == suffix[static_cast<std::size_t>(suffix_index)]) {
                        if (--suffix_index == -1) {
                            end = i;
                        }
                    } else {
                        suffix_index = -1;
                        end = first_non_slash_end;
                    }
                }
            }
        }
        if (start == end) {
            end = first_non_slash_end;
        } else if (end == -1) {
            end = length;
        }
        return std::string(slice(path, start, end));
    }

    for (Index i = length - 1; i >= lowest; --i) {
        if (is_separator(path[static_cast<std::size_t>(i)])) {
            if (!matched_slash) {
                start = i + 1;
                break;
            }
        } else if (end == -1) {
            matched_slash = false;
            end = i + 1;
        }
    }
    if (end == -1) {
        return {};
    }
    return std::string(slice(path, start, end));
}

std::string extension(std::string_view path, std::size_t first, IsSeparator is_separator) {
    const Index start = static_cast<Index>(first);
    Index start_dot = -1;
    Index start_part = start;
    Index end = -1;
    bool matched_slash = true;
    // 0: no dot seen before the last one; 1: a dot run; -1: other characters.
    int pre_dot_state = 0;
    const Index length = static_cast<Index>(path.size());

    for (Index i = length - 1; i >= start; --i) {
        const char code = path[static_cast<std::size_t>(i)];
        if (is_separator(code)) {
            if (!matched_slash) {
                start_part = i + 1;
                break;
            }
            continue;
        }
        if (end == -1) {
            matched_slash = false;
            end = i + 1;
        }
        if (code == '.') {
            if (start_dot == -1) {
                start_dot = i;
            } else if (pre_dot_state != 1) {
                pre_dot_state = 1;
            }
        } else if (start_dot != -1) {
            pre_dot_state = -1;
        }
    }
    if (start_dot == -1 || end == -1 || pre_dot_state == 0 ||
        (pre_dot_state == 1 && start_dot == end - 1 && start_dot == start_part + 1)) {
        return {};
    }
    return std::string(slice(path, start_dot, end));
}

}  // namespace fendrel::bridge::path_text
