#include "window/win32/webview2/environment_table.hpp"

namespace fendrel::window::webview2 {

FolderKey::FolderKey(const std::optional<std::filesystem::path>& folder) {
    if (!folder) {
        return;
    }
    components_.emplace();
    for (const auto& component : *folder) {
        // A trailing separator yields an empty component and "." names the same folder.
        if (component.empty() || component == ".") {
            continue;
        }
        // Either separator may write the root.
        components_->push_back(std::filesystem::path(component).make_preferred().native());
    }
}

}  // namespace fendrel::window::webview2
