#include "window/download_path.hpp"

#include <string>

namespace fendrel::window {

namespace {

constexpr int kMaxNumberedTries = 10000;
// An "extension" longer than this is part of the name, not a type to keep.
constexpr std::size_t kMaxKeptExtension = 16;

// The longest prefix of `text` of at most `bytes` bytes that ends on a UTF-8 character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// The name is UTF-8 on every system (a narrow path would take the system's code page instead).
std::filesystem::path utf8_path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// stem + middle + extension in at most `max` bytes, the stem cut as far as needed (and no
// shorter than one character, or the extension is cut too).
std::string fitted(std::string_view stem, std::string_view middle, std::string_view extension,
                   std::size_t max) {
    if (extension.size() > kMaxKeptExtension || middle.size() + extension.size() >= max) {
        const std::string whole = std::string(stem) + std::string(extension);
        const std::string_view cut =
            utf8_prefix(whole, max > middle.size() ? max - middle.size() : 0);
        return std::string(cut) + std::string(middle);
    }
    std::string_view kept = utf8_prefix(stem, max - middle.size() - extension.size());
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '.')) {
        kept.remove_suffix(1);
    }
    if (kept.empty()) {
        kept = "download";
    }
    return std::string(kept) + std::string(middle) + std::string(extension);
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    for (const char c : suggested) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            name.push_back(c);
        }
    }
    std::string_view trimmed = trim_spaces(name);
    while (trimmed.starts_with('.')) {
        trimmed.remove_prefix(1);
    }
    trimmed = trim_spaces(trimmed);
    return trimmed.empty() ? std::string("download") : std::string(trimmed);
}

std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists, std::size_t max_name_bytes) {
    const std::string name = safe_download_name(suggested);
    // "report.tar.gz" keeps ".gz" as its extension; good enough for a cut or numbered copy. The
    // safe name starts with no dot, so any dot after its first character begins one.
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = std::string_view(name).substr(0, dot);
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    for (int n = 1; n <= kMaxNumberedTries; ++n) {
        const std::string middle = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
        std::filesystem::path candidate =
            folder / utf8_path(fitted(stem, middle, extension, max_name_bytes));
        if (!exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace fendrel::window
