#include "app/linux/application.hpp"

#include <cstdio>
#include <variant>

#include "app/linux/known_folders.hpp"
#include "app/linux/product_icons.hpp"
#include "bridge/modules/event_module.hpp"
#include "platform/linux/private_folder.hpp"
#include "window/linux/webkit/web_context.hpp"

namespace fendrel::app::gtk {

namespace {

// The report keeps the place where the failure arose.
base::Error setup_failure(const base::Error& error) {
    return base::Error("Failed to setup app: " + error.message(), error.where());
}

// Without a session bus there is no one to ask whether the program already runs; the data
// folder's lock then keeps a second start away from the files.
GApplicationFlags instance_flags() {
    platform::linux::OwnedError no_bus;
    const auto bus = platform::linux::GObjectRef<GDBusConnection>::adopt(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, no_bus.out()));
    return bus ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
}

}  // namespace

Application::Application(Private, AppBuilder builder, std::shared_ptr<const BuiltIns> builtins)
    : builder_(std::move(builder)),
      builtins_(std::move(builtins)),
      windows_(std::make_shared<window::gtk::WindowTable>()) {}

Application::~Application() {
    finish();
}

base::Result<std::unique_ptr<Application>> Application::build(AppBuilder builder, BuiltIns builtins,
                                                              ApplicationHooks hooks) {
    // Without a display there is nothing to show: a start-up failure, not the toolkit's own exit.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return std::unexpected(base::Error(std::string("cannot open the display") +
                                           (display != nullptr ? std::string(" ") + display : "")));
    }
    auto shared_builtins = std::make_shared<const BuiltIns>(std::move(builtins));
    auto app = std::make_unique<Application>(Private{}, builder, shared_builtins);

    // The application object: one instance per identifier and session.
    app->application_ = platform::linux::GObjectRef<GtkApplication>::adopt(
        gtk_application_new(shared_builtins->settings.identifier.c_str(), instance_flags()));
    if (!app->application_)
        return std::unexpected(base::Error("the application object could not be created"));
    app->activate_ = platform::linux::connect_signal(app->application_.get(), "activate",
                                                     &on_activate, app.get());

    // The built-in modules, in their order, with the page bridge that routes to them.
    auto page_bridge =
        build_page_bridge(std::move(builder), *shared_builtins,
                          BridgePlatform{app->windows_, std::make_shared<const KnownFolders>()});
    if (!page_bridge)
        return std::unexpected(page_bridge.error());
    app->page_bridge_ = std::move(*page_bridge);

    // A cosmetic failure: the windows then keep the toolkit's icon, and one line says why.
    if (auto icons = product_icons())
        app->icons_ = std::move(*icons);
    else
        std::fprintf(stderr, "the product icon cannot be used: %s\n",
                     icons.error().message().c_str());

    app->observe_events_ = std::move(hooks.observe_events);
    if (hooks.make_webviews)
        app->webviews_ =
            hooks.make_webviews(WebviewEnvironment{app->page_bridge_, shared_builtins});
    if (!app->webviews_)
        app->webviews_ = std::make_unique<window::NoWebviewFactory>();
    return app;
}

base::Result<int> Application::run() {
    const int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
    if (failure_)
        return std::unexpected(*failure_);
    return status;
}

void Application::on_activate(GApplication*, gpointer self) {
    auto* app = static_cast<Application*>(self);
    if (app->started_) {
        // A second start of the program: its window comes forward instead.
        for (const auto& window : app->windows_->all())
            window->present();
        return;
    }
    app->started_ = true;
    if (auto ready = app->on_ready(); !ready)
        app->end_with(ready.error());
}

base::Result<void> Application::on_ready() {
    // The browser's cookies, storage and cache are the user's alone, before the engine writes
    // anything there.
    const std::string& identifier = builtins_->settings.identifier;
    for (const auto& folder :
         {window::gtk::web_data_folder(identifier), window::gtk::web_cache_folder(identifier)}) {
        if (auto made = platform::linux::make_private_folder(folder); !made)
            return std::unexpected(setup_failure(made.error()));
    }
    auto lock = InstanceLock::acquire(window::gtk::web_data_folder(identifier));
    if (!lock)
        return std::unexpected(setup_failure(lock.error()));
    data_lock_ = std::move(*lock);

    theme_ = std::make_unique<window::gtk::DesktopThemeWatch>([this](window::Theme theme) {
        for (const auto& window : windows_->all())
            window->apply_theme(theme);
    });

    for (const window::WindowConfig& config : builtins_->settings.application.windows) {
        if (!config.create)
            continue;
        if (auto created = create_window(config); !created)
            return std::unexpected(setup_failure(created.error()));
    }
    if (builder_.setup) {
        if (auto setup = builder_.setup(); !setup)
            return std::unexpected(setup_failure(setup.error()));
    }
    return {};
}

void Application::end_with(base::Error error) {
    if (!failure_)
        failure_ = std::move(error);
    g_application_quit(G_APPLICATION(application_.get()));
}

base::Result<std::shared_ptr<window::gtk::NativeWindow>> Application::create_window(
    const window::WindowConfig& config) {
    if (windows_->contains(config.label))
        return std::unexpected(
            base::Error("a window labelled \"" + config.label + "\" already exists"));
    window::gtk::WindowServices services;
    services.events = this;
    services.theme = theme_ ? theme_->current() : window::Theme::light;
    services.icons = icons_;
    services.application = application_.get();
    auto window = window::gtk::NativeWindow::create(config, std::move(services));
    if (!window)
        return std::unexpected(window.error());
    if (auto added = windows_->add(*window); !added)
        return std::unexpected(added.error());
    if (auto webview = (*window)->create_webview(*webviews_); !webview)
        return std::unexpected(webview.error());
    return *window;
}

bool Application::on_window_event(const std::string& label, const window::WindowEvent& event) {
    if (observe_events_)
        observe_events_(label, event);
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

    if (events)
        events->emit_window_event(label, name, window::page_event_payload(event));
    if (std::holds_alternative<window::Destroyed>(event)) {
        windows_->remove(label);
        if (windows_->empty())
            g_application_quit(G_APPLICATION(application_.get()));
    }
    return true;
}

void Application::finish() {
    for (const auto& window : windows_->all()) {
        windows_->remove(window->label());
        window->destroy();
    }
    theme_.reset();
    webviews_.reset();
}

}  // namespace fendrel::app::gtk
