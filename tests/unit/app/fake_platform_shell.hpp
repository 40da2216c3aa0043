#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform_shell.hpp"
#include "unit/bridge/fake_windows.hpp"
#include "window/webview_factory.hpp"
#include "window/window_events.hpp"
#include "window/window_table.hpp"

// A platform shell without a platform: its loop hands the application the ready event, then the
// events a test posts, one at a time, as a native loop does; its windows report to the
// application as native windows do. For the tests of the portable application.
namespace fendrel::app::testing {

class FakeHostedWebview final : public bridge::testing::BasicFakeWebview<window::HostedWebview> {
  public:
    using BasicFakeWebview::BasicFakeWebview;
    void on_theme_changed(window::Theme) override {}
};

// A native window: made from its entry, it reports to the application's side it was given.
class FakeNativeWindow final : public bridge::testing::FakeWindow {
  public:
    FakeNativeWindow(const window::WindowConfig& config, window::WindowEventSink& events)
        : FakeWindow(config.label), config_(config), events_(&events) {
        set_title(config.title);
    }

    std::shared_ptr<window::HostedWebview> webview() const { return webview_; }

    // Once it is in the table, as a platform's window does; nothing here draws, so the web
    // view gets no host.
    base::Result<void> create_webview(window::WebviewFactory& factory) {
        auto made = factory.create({config_, {}});
        if (!made) {
            return std::unexpected(made.error());
        }
        webview_ = std::move(*made);
        return {};
    }

    bool report(const window::WindowEvent& event) {
        return events_->on_window_event(label(), event);
    }

  private:
    window::WindowConfig config_;
    window::WindowEventSink* events_;
    std::shared_ptr<window::HostedWebview> webview_;
};

class FakePlatformShell final : public PlatformShell {
  public:
    // What goes wrong, when a test asks for it: before the first window, a window's native
    // window or its web view (by label).
    std::optional<std::string> prepare_failure;
    std::map<std::string, std::string> window_failures;
    std::map<std::string, std::string> webview_failures;
    // Runs while the web view of the window labelled as given is being made, as the user's
    // events do meanwhile on a real loop.
    std::function<void(const std::string&)> while_making_webview;

    // The code of the failures above, which the application's report keeps with their place.
    static constexpr std::int64_t kFailureCode = 0x80004005;

    std::shared_ptr<const window::WindowRegistry> window_registry() const override {
        return windows_;
    }
    std::shared_ptr<const bridge::PathPlatform> known_folders() const override { return nullptr; }

    void make_webviews(const WebviewEnvironment& environment) override {
        environment_ = environment;
    }

    base::Result<int> run(std::function<base::Result<void>()> ready) override {
        if (auto handled = ready(); !handled) {
            return std::unexpected(handled.error());
        }
        while (!exit_code_) {
            if (events_.empty()) {
                // A native loop would wait here for ever.
                return std::unexpected(base::Error("the loop is idle and no exit was requested"));
            }
            auto event = std::move(events_.front());
            events_.pop_front();
            event();
        }
        return *exit_code_;
    }

    base::Result<void> prepare_windows() override {
        if (prepare_failure) {
            return std::unexpected(base::Error(*prepare_failure, kFailureCode));
        }
        return {};
    }

    base::Result<void> open_window(const window::WindowConfig& config,
                                   window::WindowEventSink& events) override {
        made_.push_back(config);
        if (const auto failure = window_failures.find(config.label);
            failure != window_failures.end()) {
            return std::unexpected(base::Error(failure->second, kFailureCode));
        }
        return windows_->add_with_webview(std::make_shared<FakeNativeWindow>(config, events),
                                          webviews_);
    }

    bool forget_window(const std::string& label) override { return windows_->forget(label); }

    void request_exit(int code) override {
        if (!exit_code_) {
            exit_code_ = code;
        }
    }
    bool exit_requested() const override { return exit_code_.has_value(); }

    void finish() override {}

    // An event of the loop, handled after those posted before it.
    void post(std::function<void()> event) { events_.push_back(std::move(event)); }
    std::size_t pending_events() const { return events_.size(); }

    // The user's close of a window: asked first, then, unless refused, the window goes.
    void user_closes(const std::string& label) {
        if (auto window = windows_->find(label);
            window && window->report(window::CloseRequested{})) {
            destroy(label);
        }
    }
    // The window goes: a close that went ahead, or a page closing it.
    void destroy(const std::string& label) {
        if (auto window = windows_->find(label)) {
            window->report(window::Destroyed{});
        }
    }
    // Any other report of a window.
    void report(const std::string& label, const window::WindowEvent& event) {
        if (auto window = windows_->find(label)) {
            window->report(event);
        }
    }

    // The labels of the windows in the table, in label order.
    std::vector<std::string> labels() const {
        std::vector<std::string> labels;
        for (const auto& window : windows_->all()) {
            labels.push_back(window->label());
        }
        return labels;
    }
    // The entries of every native window the application asked for, in order.
    const std::vector<window::WindowConfig>& made() const { return made_; }
    // The web views made, by label; kept after their windows are gone, for what they were told.
    const std::map<std::string, std::shared_ptr<FakeHostedWebview>>& webviews() const {
        return webviews_.made();
    }
    const std::optional<WebviewEnvironment>& webview_environment() const { return environment_; }

  private:
    // Web views labelled after their windows, as the product's are.
    class Webviews final : public window::WebviewFactory {
      public:
        explicit Webviews(FakePlatformShell& shell) : shell_(shell) {}

        base::Result<std::shared_ptr<window::HostedWebview>> create(
            const window::WebviewRequest& request) override {
            const std::string& label = request.config.label;
            if (shell_.while_making_webview) {
                shell_.while_making_webview(label);
            }
            if (const auto failure = shell_.webview_failures.find(label);
                failure != shell_.webview_failures.end()) {
                return std::unexpected(base::Error(failure->second, kFailureCode));
            }
            auto webview = std::make_shared<FakeHostedWebview>(label, label);
            made_[label] = webview;
            return webview;
        }

        const std::map<std::string, std::shared_ptr<FakeHostedWebview>>& made() const {
            return made_;
        }

      private:
        FakePlatformShell& shell_;
        std::map<std::string, std::shared_ptr<FakeHostedWebview>> made_;
    };

    std::shared_ptr<window::WindowTable<FakeNativeWindow>> windows_ =
        std::make_shared<window::WindowTable<FakeNativeWindow>>();
    Webviews webviews_{*this};
    std::optional<WebviewEnvironment> environment_;
    std::deque<std::function<void()>> events_;
    std::vector<window::WindowConfig> made_;
    std::optional<int> exit_code_;
};

}  // namespace fendrel::app::testing
