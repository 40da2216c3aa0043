/*
 * Splits a data folder into path components for comparison; a missing folder leaves them unset.
 */
#include "window/win32/webview2/environment_table.hpp"

#include "platform/win32/wide_path.hpp"

namespace fendrel::window::webview2 {

FolderKey::FolderKey(const std::optional<std::wstring>& folder) {
    if (folder) {
        components_ = platform::win32::path_components(*folder);
    }
}

}  // namespace fendrel::window::webview2
