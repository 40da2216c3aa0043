#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "window/webview_factory.hpp"
#include "window/window_interface.hpp"

// The windows that exist now, by label, with their web views: the application's window table
// and the registry through which the page bridge reads windows. One for every platform, over
// that platform's native window (a `Window` with `label()` and `webview()`).
namespace fendrel::window {

template <class NativeWindow>
class WindowTable final : public WindowRegistry {
  public:
    // Fails when a window with that label is already in the table.
    base::Result<void> add(std::shared_ptr<NativeWindow> window) {
        const std::lock_guard lock(mutex_);
        std::string label = window->label();
        if (windows_.contains(label)) {
            return std::unexpected(
                base::Error("a window labelled \"" + label + "\" already exists"));
        }
        windows_.emplace(std::move(label), std::move(window));
        return {};
    }

    // Takes a window just made into the table, then gives it its web view, which may look the
    // window up by its label.
    base::Result<void> add_with_webview(base::Result<std::shared_ptr<NativeWindow>> made,
                                        WebviewFactory& webviews) {
        if (!made) {
            return std::unexpected(made.error());
        }
        if (auto added = add(*made); !added) {
            return added;
        }
        return (*made)->create_webview(webviews);
    }

    // Takes a destroyed window out; true when none is left.
    bool forget(const std::string& label) {
        // Released here, outside the lock, in case the table held the last reference.
        const std::shared_ptr<NativeWindow> gone = remove(label);
        return empty();
    }

    bool contains(const std::string& label) const {
        const std::lock_guard lock(mutex_);
        return windows_.contains(label);
    }

    // The window taken out of the table; null when there was none.
    std::shared_ptr<NativeWindow> remove(const std::string& label) {
        const std::lock_guard lock(mutex_);
        const auto found = windows_.find(label);
        if (found == windows_.end()) {
            return nullptr;
        }
        std::shared_ptr<NativeWindow> window = std::move(found->second);
        windows_.erase(found);
        return window;
    }

    std::shared_ptr<NativeWindow> find(const std::string& label) const {
        const std::lock_guard lock(mutex_);
        const auto found = windows_.find(label);
        return found == windows_.end() ? nullptr : found->second;
    }

    std::vector<std::shared_ptr<NativeWindow>> all() const {
        const std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<NativeWindow>> result;
        for (const auto& [label, window] : windows_) {
            result.push_back(window);
        }
        return result;
    }

    bool empty() const {
        const std::lock_guard lock(mutex_);
        return windows_.empty();
    }

    std::vector<std::shared_ptr<Window>> windows() const override {
        std::vector<std::shared_ptr<Window>> result;
        for (auto& window : all()) {
            result.push_back(std::move(window));
        }
        return result;
    }

    std::vector<std::shared_ptr<Webview>> webviews() const override {
        std::vector<std::shared_ptr<Webview>> result;
        for (const auto& window : all()) {
            if (auto webview = window->webview()) {
                result.push_back(std::move(webview));
            }
        }
        return result;
    }

    std::shared_ptr<Window> find_window(const std::string& label) const override {
        return find(label);
    }

    std::shared_ptr<Webview> find_webview(const std::string& label) const override {
        for (const auto& window : all()) {
            if (auto webview = window->webview(); webview && webview->label() == label) {
                return webview;
            }
        }
        return nullptr;
    }

  private:
    // The page bridge reads the table from worker threads.
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<NativeWindow>> windows_;
};

}  // namespace fendrel::window
