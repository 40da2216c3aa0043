#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "window/linux/native_window.hpp"
#include "window/window_interface.hpp"

// The windows that exist now, by label, with their web views: the application's window table
// and the registry through which the page bridge reads windows.
namespace fendrel::window::gtk {

class WindowTable final : public WindowRegistry {
  public:
    // Fails when a window with that label is already in the table.
    base::Result<void> add(std::shared_ptr<NativeWindow> window);
    bool contains(const std::string& label) const;
    // The window taken out of the table; null when there was none.
    std::shared_ptr<NativeWindow> remove(const std::string& label);
    std::shared_ptr<NativeWindow> find(const std::string& label) const;
    std::vector<std::shared_ptr<NativeWindow>> all() const;
    bool empty() const;

    std::vector<std::shared_ptr<Window>> windows() const override;
    std::vector<std::shared_ptr<Webview>> webviews() const override;
    std::shared_ptr<Window> find_window(const std::string& label) const override;
    std::shared_ptr<Webview> find_webview(const std::string& label) const override;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<NativeWindow>> windows_;
};

}  // namespace fendrel::window::gtk
