/*
 * Provides in-memory windows and web views behind the bridge's window interfaces. A test fills a
 * FakeWindowRegistry, hands it to the code under test and then reads from a FakeWebview which
 * scripts were run in it. The add functions return pointers to the fake types, giving access to
 * what the interfaces lack, such as take_scripts. Only the script list is guarded by a lock, so
 * the registry must not be changed while another thread reads it.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/window_interface.hpp"

// Windows and web views without a platform, for the page bridge's tests and test host.
namespace fendrel::bridge::testing {

// Apart from label, title and maximized state the answers are constants, so that tests can compare
// them with written-out values.
class FakeWindow : public bridge::Window {
  public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}

    std::string label() const override { return label_; }
    std::string title() const override { return title_; }
    double scale_factor() const override { return 1.5; }
    // The four measures fit together and should change together. The inner area lies 8 to the
    // right of and 32 below the outer corner; 1936 - 1920 leaves 8 on either side, and 1200 - 1160
    // leaves 32 above and 8 below.
    bridge::PhysicalPosition inner_position() const override { return {16, 40}; }
    bridge::PhysicalPosition outer_position() const override { return {8, 8}; }
    bridge::PhysicalSize inner_size() const override { return {1920, 1160}; }
    bridge::PhysicalSize outer_size() const override { return {1936, 1200}; }
    bool is_fullscreen() const override { return false; }
    bool is_minimized() const override { return false; }
    bool is_maximized() const override { return maximized_; }
    bool is_focused() const override { return true; }
    bool is_decorated() const override { return true; }
    bool is_resizable() const override { return true; }
    bool is_maximizable() const override { return true; }
    bool is_minimizable() const override { return true; }
    bool is_closable() const override { return true; }
    bool is_visible() const override { return true; }
    bool is_enabled() const override { return true; }
    bool is_always_on_top() const override { return false; }
    bridge::Theme theme() const override { return bridge::Theme::dark; }
    std::optional<bridge::Monitor> current_monitor() const override { return monitor(); }
    std::optional<bridge::Monitor> primary_monitor() const override { return monitor(); }
    std::optional<bridge::Monitor> monitor_from_point(double x, double y) const override {
        // The far edges are exclusive: x = 2879.5 is on the monitor, 2880 is not. The limits
        // repeat the size given in monitor() and must follow it.
        if (x < 0 || y < 0 || x >= 2880 || y >= 1800) {
            return std::nullopt;
        }
        return monitor();
    }
    std::vector<bridge::Monitor> available_monitors() const override { return {monitor()}; }
    bridge::PhysicalPosition cursor_position() const override { return {100, 200}; }
    void toggle_maximize() override { maximized_ = !maximized_; }

    void set_title(std::string title) { title_ = std::move(title); }

    // The second rectangle is 60 shorter than the first, so a mix-up of the two shows in a
    // comparison.
    static bridge::Monitor monitor() {
        return bridge::Monitor{
            "\\\\.\\DISPLAY1", {{0, 0}, {2880, 1800}}, {{0, 0}, {2880, 1740}}, 1.5};
    }

  private:
    std::string label_;
    std::string title_ = "Fendrel";
    // Starts true, so the first toggle_maximize() makes is_maximized() false.
    bool maximized_ = true;
};

// A web view that keeps the scripts run in its page. `Interface` is the web view as its user sees
// it: the page bridge's here, the window layer's one with what its window tells it elsewhere.
template <class Interface>
class BasicFakeWebview : public Interface {
  public:
    BasicFakeWebview(std::string label, std::string window_label)
        : label_(std::move(label)), window_label_(std::move(window_label)) {}

    std::string label() const override { return label_; }
    std::string window_label() const override { return window_label_; }
    bridge::PhysicalPosition position() const override { return {0, 0}; }
    bridge::PhysicalSize size() const override { return {1920, 1160}; }
    void evaluate_script(std::string script) override {
        // Lets one thread run scripts while another takes them out.
        std::scoped_lock lock(mutex_);
        scripts_.push_back(std::move(script));
    }

    // The scripts evaluated so far, taken out.
    std::vector<std::string> take_scripts() {
        std::scoped_lock lock(mutex_);
        // Emptied under the same lock, so a script lands in this batch or the next, never in both.
        return std::exchange(scripts_, {});
    }

  private:
    std::string label_;
    std::string window_label_;
    std::mutex mutex_;
    std::vector<std::string> scripts_;
};

using FakeWebview = BasicFakeWebview<bridge::Webview>;

class FakeWindowRegistry final : public bridge::WindowRegistry {
  public:
    std::shared_ptr<FakeWindow> add_window(std::string label) {
        auto window = std::make_shared<FakeWindow>(std::move(label));
        windows_.push_back(window);
        return window;
    }
    // The window label is stored as given; no window of that name has to exist.
    std::shared_ptr<FakeWebview> add_webview(std::string label, std::string window_label) {
        auto webview = std::make_shared<FakeWebview>(std::move(label), std::move(window_label));
        webviews_.push_back(webview);
        return webview;
    }
    // Drops only the registry's reference. A test that kept the pointer can still read the
    // scripts. An unknown label changes nothing.
    void remove_webview(const std::string& label) {
        std::erase_if(webviews_, [&](const auto& webview) { return webview->label() == label; });
    }

    std::vector<std::shared_ptr<bridge::Window>> windows() const override {
        // The copy converts the pointers to the interface type, and later additions do not show in
        // it.
        return {windows_.begin(), windows_.end()};
    }
    std::vector<std::shared_ptr<bridge::Webview>> webviews() const override {
        return {webviews_.begin(), webviews_.end()};
    }
    std::shared_ptr<bridge::Window> find_window(const std::string& label) const override {
        // With duplicate labels the window added first is found.
        for (const auto& window : windows_) {
            if (window->label() == label) {
                return window;
            }
        }
        return nullptr;
    }
    std::shared_ptr<bridge::Webview> find_webview(const std::string& label) const override {
        for (const auto& webview : webviews_) {
            if (webview->label() == label) {
                return webview;
            }
        }
        return nullptr;
    }

  private:
    std::vector<std::shared_ptr<FakeWindow>> windows_;
    std::vector<std::shared_ptr<FakeWebview>> webviews_;
};

}  // namespace fendrel::bridge::testing
