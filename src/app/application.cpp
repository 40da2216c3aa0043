#include "app/application.hpp"

#include <variant>

#include "bridge/modules/event_module.hpp"

namespace fendrel::app {

namespace {

// The report keeps the place where the failure arose.
base::Error setup_failure(const base::Error& error) {
    std::string message = "Failed to setup app: " + error.message();
    if (const auto code = error.code()) {
        return base::Error(std::move(message), *code, error.where());
    }
    return base::Error(std::move(message), error.where());
}

}  // namespace

Application::Application(Private, AppBuilder builder, std::shared_ptr<const BuiltIns> builtins,
                         std::unique_ptr<PlatformShell> shell)
    : builder_(std::move(builder)), builtins_(std::move(builtins)), shell_(std::move(shell)) {}

Application::~Application() {
    // The windows go while everything their last reports reach is still here.
    shell_.reset();
}

base::Result<std::unique_ptr<Application>> Application::build(
    AppBuilder builder, std::shared_ptr<const BuiltIns> builtins,
    std::unique_ptr<PlatformShell> shell, ApplicationHooks hooks) {
    for (auto& module : hooks.additional_modules) {
        builder.additional_modules.push_back(std::move(module));
    }
    auto app = std::make_unique<Application>(Private{}, builder, builtins, std::move(shell));
    app->observe_events_ = std::move(hooks.observe_events);

    // The built-in modules, in their order, with the page bridge that routes to them.
    auto page_bridge = build_page_bridge(
        std::move(builder), *builtins,
        BridgePlatform{app->shell_->window_registry(), app->shell_->known_folders()});
    if (!page_bridge) {
        return std::unexpected(page_bridge.error());
    }
    app->page_bridge_ = std::move(*page_bridge);

    // No application menu and no notification-area icon.
    app->shell_->make_webviews(WebviewEnvironment{app->page_bridge_, builtins});
    return app;
}

base::Result<int> Application::run() {
    return shell_->run([this] { return on_ready(); });
}

base::Result<void> Application::on_ready() {
    if (auto prepared = shell_->prepare_windows(); !prepared) {
        return std::unexpected(setup_failure(prepared.error()));
    }
    for (const window::WindowConfig& config : builtins_->settings.application.windows) {
        if (!config.create) {
            continue;
        }
        if (auto created = create_window(config); !created) {
            // The user closed the last window while its web view was being made: the end they
            // asked for, not a failure.
            if (shell_->exit_requested()) {
                return {};
            }
            // Windows already made stay as they are: the program ends at once.
            return std::unexpected(setup_failure(created.error()));
        }
    }
    if (builder_.setup) {
        if (auto setup = builder_.setup(); !setup) {
            return std::unexpected(setup_failure(setup.error()));
        }
    }
    return {};
}

base::Result<void> Application::create_window(const window::WindowConfig& config) {
    if (shell_->window_registry()->find_window(config.label)) {
        return std::unexpected(
            base::Error("a window labelled \"" + config.label + "\" already exists"));
    }
    return shell_->open_window(config, *this);
}

bool Application::on_window_event(const std::string& label, const window::WindowEvent& event) {
    if (observe_events_) {
        observe_events_(label, event);
    }
    const std::string_view name = window::page_event_name(event);
    const auto& events = page_bridge_ ? page_bridge_->events() : nullptr;

    if (std::holds_alternative<window::CloseRequested>(event)) {
        // A page listening for the close request on this window decides; it closes the window
        // itself when it wants to.
        if (events && events->has_window_listeners(label, name)) {
            events->emit_window_event(label, name, window::page_event_payload(event));
            return false;
        }
        return true;
    }

    if (events) {
        events->emit_window_event(label, name, window::page_event_payload(event));
    }
    if (std::holds_alternative<window::Destroyed>(event) && shell_->forget_window(label)) {
        shell_->request_exit(0);
    }
    return true;
}

void Application::finish() {
    shell_->finish();
}

}  // namespace fendrel::app
