#include "platform/win32/wide_path.hpp"

namespace fendrel::platform::win32 {
namespace {

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool is_drive_letter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The length of the drive ("C:") or server ("\\server") that begins the path, 0 when none.
std::size_t root_name_length(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':' && is_drive_letter(path[0])) {
        return 2;
    }
    if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
        !is_separator(path[2])) {
        std::size_t end = 2;
        while (end < path.size() && !is_separator(path[end])) {
            ++end;
        }
        return end;
    }
    return 0;
}

bool same_root_name(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](wchar_t c) {
            return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        };
        if (fold(a[i]) != fold(b[i]) && !(is_separator(a[i]) && is_separator(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_absolute_path(std::wstring_view path) {
    const std::size_t root = root_name_length(path);
    // A root name alone is not enough: "C:" fails the size test and "C:a" the separator test.
    return root > 0 && root < path.size() && is_separator(path[root]);
}

std::wstring join_path(std::wstring_view folder, std::wstring_view relative) {
    const std::size_t relative_root = root_name_length(relative);
    const std::wstring_view folder_root = folder.substr(0, root_name_length(folder));
    if (is_absolute_path(relative) ||
        (relative_root > 0 && !same_root_name(relative.substr(0, relative_root), folder_root))) {
        return std::wstring(relative);
    }
    relative.remove_prefix(relative_root);
    if (!relative.empty() && is_separator(relative.front())) {
        return std::wstring(folder_root) + std::wstring(relative);
    }
    std::wstring joined(folder);
    // "C:" joined with "a" is "C:a", relative to that drive's current folder, as the system
    // reads it.
    if (!joined.empty() && !is_separator(joined.back()) && joined.size() != folder_root.size()) {
        joined.push_back(L'\\');
    }
    joined.append(relative);
    return joined;
}

std::vector<std::wstring> path_components(std::wstring_view path) {
    std::vector<std::wstring> components;
    const std::size_t root = root_name_length(path);
    if (root > 0) {
        std::wstring name(path.substr(0, root));
        for (wchar_t& c : name) {
            if (is_separator(c)) {
                c = L'\\';
            }
        }
        components.push_back(std::move(name));
    }
    path.remove_prefix(root);
    if (!path.empty() && is_separator(path.front())) {
        components.emplace_back(L"\\");
    }
    while (!path.empty()) {
        std::size_t end = 0;
        while (end < path.size() && !is_separator(path[end])) {
            ++end;
        }
        const std::wstring_view name = path.substr(0, end);
        if (!name.empty() && name != L".") {
            components.emplace_back(name);
        }
        path.remove_prefix(end < path.size() ? end + 1 : end);
    }
    return components;
}

}  // namespace fendrel::platform::win32
