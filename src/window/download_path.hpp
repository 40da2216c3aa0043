#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// Where a download goes: into the user's download folder, under the name the site suggests,
// never over a file that is already there.
namespace fendrel::window {

// The suggested name reduced to a plain file name: path parts dropped (either separator), control
// characters removed, leading dots and surrounding spaces trimmed. "download" when nothing is
// left.
std::string safe_download_name(std::string_view suggested);

// The longest file name most file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `folder`/<name>, or "<stem> (2)<extension>", "(3)", ... when taken. A name longer than
// `max_name_bytes` is cut in its stem, on a character boundary, keeping its extension. Absent
// when every try up to the limit is taken.
std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, std::string_view suggested,
    const std::function<bool(const std::filesystem::path&)>& exists,
    std::size_t max_name_bytes = kMaxFileNameBytes);

}  // namespace fendrel::window
