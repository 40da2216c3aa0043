/*
 * Keeps the program's native windows in a map keyed by label, with one mutex guarding it. Adding,
 * removing and looking up each take the lock for that one call. The listings and the search for a
 * web view start from the copy that all() returns, so they call into the windows with the lock
 * already released.
 */
#include "window/linux/window_table.hpp"

namespace fendrel::window::gtk {

// The window must not be null: its label is read at once, under the lock. A label already taken
// gives an error and leaves the table as it was.
base::Result<void> WindowTable::add(std::shared_ptr<NativeWindow> window) {
    const std::lock_guard lock(mutex_);
    std::string label = window->label();
    if (windows_.contains(label)) {
        return std::unexpected(base::Error("a window labelled \"" + label + "\" already exists"));
    }
    // The label was copied out of the window beforehand, so moving the window in the same call
    // cannot disturb the key.
    windows_.emplace(std::move(label), std::move(window));
    return {};
}

bool WindowTable::contains(const std::string& label) const {
    const std::lock_guard lock(mutex_);
    return windows_.contains(label);
}

// Hands the table's own reference to the caller, or null for an unknown label. The pointer is
// moved out before the erase, so a window whose last reference this was is not destroyed while the
// lock is held.
std::shared_ptr<NativeWindow> WindowTable::remove(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) {
        return nullptr;
    }
    std::shared_ptr<NativeWindow> window = std::move(found->second);
    windows_.erase(found);
    return window;
}

std::shared_ptr<NativeWindow> WindowTable::find(const std::string& label) const {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second;
}

// The copied pointers share ownership: a window removed by another thread meanwhile stays alive
// until the caller drops the list.
std::vector<std::shared_ptr<NativeWindow>> WindowTable::all() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<NativeWindow>> result;
    for (const auto& [label, window] : windows_) {
        result.push_back(window);
    }
    return result;
}

bool WindowTable::empty() const {
    const std::lock_guard lock(mutex_);
    return windows_.empty();
}

std::vector<std::shared_ptr<Window>> WindowTable::windows() const {
    std::vector<std::shared_ptr<Window>> result;
    for (auto& window : all()) {
        result.push_back(std::move(window));
    }
    return result;
}

std::vector<std::shared_ptr<Webview>> WindowTable::webviews() const {
    std::vector<std::shared_ptr<Webview>> result;
    for (const auto& window : all()) {
        if (auto webview = window->webview()) {
            result.push_back(std::move(webview));
        }
    }
    return result;
}

std::shared_ptr<Window> WindowTable::find_window(const std::string& label) const {
    return find(label);
}

// Matches the web view's own label, not the map's key, hence the walk over every window; one
// without a web view is passed over.
std::shared_ptr<Webview> WindowTable::find_webview(const std::string& label) const {
    for (const auto& window : all()) {
        if (auto webview = window->webview(); webview && webview->label() == label) {
            return webview;
        }
    }
    return nullptr;
}

}  // namespace fendrel::window::gtk
