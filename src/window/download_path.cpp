#include "window/download_path.hpp"

#include <string>

namespace fendrel::window {

namespace {

constexpr int kMaxNumberedTries = 10000;

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
        suggested.remove_prefix(slash + 1);
    std::string name;
    for (const char c : suggested) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            name.push_back(c);
    }
    std::string_view trimmed = trim_spaces(name);
    while (trimmed.starts_with('.'))
        trimmed.remove_prefix(1);
    trimmed = trim_spaces(trimmed);
    return trimmed.empty() ? std::string("download") : std::string(trimmed);
}

std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists) {
    const std::string name = safe_download_name(suggested);
    const std::filesystem::path first = folder / name;
    if (!exists(first))
        return first;
    // "report.tar.gz" keeps ".gz" as its extension; good enough for a numbered copy.
    const std::filesystem::path as_path(name);
    const std::string stem = as_path.stem().string();
    const std::string extension = as_path.extension().string();
    for (int n = 2; n <= kMaxNumberedTries; ++n) {
        std::filesystem::path candidate =
            folder / (stem + " (" + std::to_string(n) + ")" + extension);
        if (!exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace fendrel::window
