#pragma once

// windows.h first: the shell headers rely on its declarations.
#include <windows.h>
//
#include <shlobj.h>

#include <optional>
#include <string>

namespace fendrel::platform::win32 {

// The path of a known folder of the current user, or nothing when the system has none.
std::optional<std::wstring> known_folder_path(REFKNOWNFOLDERID id);

}  // namespace fendrel::platform::win32
