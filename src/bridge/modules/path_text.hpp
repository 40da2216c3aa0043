#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The scans both systems' path rules share; they differ only in what separates names and where
// the names start. The algorithms follow Node.js's path module, whose results page code commonly
// expects.
namespace fendrel::bridge::path_text {

using IsSeparator = bool (*)(char);

// Collapses "." and ".." segments and repeated separators, joining with `separator`; ".." stays
// at the front of a relative path when `allow_above_root`.
std::string normalize_segments(std::string_view path, bool allow_above_root,
                               IsSeparator is_separator, char separator);

// The last name at or after `start`, without `suffix` when it ends the name and is not all of it.
std::string last_name(std::string_view path, std::size_t start, std::string_view suffix,
                      IsSeparator is_separator);

// The last name's extension from its last dot, at or after `start`; none for names such as ".x".
std::string extension(std::string_view path, std::size_t start, IsSeparator is_separator);

}  // namespace fendrel::bridge::path_text
