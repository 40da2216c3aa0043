#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

// Path text operations with POSIX rules ("/" separates, a leading "/" is the root), the same on
// every build. Texts are UTF-8; only "/" and "." have a meaning.
namespace fendrel::bridge::posix_path {

inline constexpr std::string_view kSeparator = "/";
inline constexpr std::string_view kDelimiter = ":";

bool is_absolute(std::string_view path);
std::string normalize(std::string_view path);
std::string join(std::span<const std::string> parts);
// Resolves right to left until an absolute path forms; `current_directory` is asked only when
// the parts do not make one on their own.
std::string resolve(std::span<const std::string> parts,
                    const std::function<std::string()>& current_directory);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view suffix = {});
std::string extname(std::string_view path);

}  // namespace fendrel::bridge::posix_path
