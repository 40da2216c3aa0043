#pragma once

#include <string>
#include <string_view>
#include <vector>

// Windows paths as the system's wide strings, with the few operations the program needs (the
// standard path type would bring the C++ library's locale machinery into the program). Either
// separator is accepted; joins write the backslash.
namespace fendrel::platform::win32 {

// Whether the path names its drive or server and starts at its root: "C:\a", "\\server\share".
// "C:a" and "\a" depend on the current drive and folder, so they are not.
bool is_absolute_path(std::wstring_view path);

// `relative` inside `folder`; an absolute `relative`, or one on another drive, stands alone, and
// one that starts at a root ("\a") keeps only the folder's drive or server.
std::wstring join_path(std::wstring_view folder, std::wstring_view relative);

// The path's parts, so that "C:\a\b", "C:/a/b", "C:\a\\b\" and "C:\a\.\b" compare equal: the
// drive or server, "\" where the path starts at a root, then each name; empty names and "."
// are left out.
std::vector<std::wstring> path_components(std::wstring_view path);

}  // namespace fendrel::platform::win32
