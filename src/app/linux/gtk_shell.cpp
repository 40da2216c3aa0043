#include "app/linux/gtk_shell.hpp"

#include <cstdio>

#include "app/linux/known_folders.hpp"
#include "app/linux/product_icons.hpp"
#include "app/linux/shell_application.hpp"
#include "platform/linux/private_folder.hpp"
#include "platform/linux/session_bus.hpp"
#include "window/linux/native_window.hpp"
#include "window/linux/webkit/web_context.hpp"

namespace fendrel::app::gtk {

namespace {

// Without a session bus there is no one to ask whether the program already runs; the data
// folder's lock then keeps a second start away from the files.
GApplicationFlags instance_flags() {
    return platform::gtk::session_bus() ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
}

}  // namespace

// Leaves application_ empty; create fills it, and run must not be called before that.
GtkShell::GtkShell(Private, std::shared_ptr<const BuiltIns> builtins, ShellHooks hooks)
    : builtins_(std::move(builtins)),
      hooks_(std::move(hooks)),
      windows_(std::make_shared<window::gtk::WindowTable>()) {}

GtkShell::~GtkShell() {
    finish();
}

base::Result<std::unique_ptr<GtkShell>> GtkShell::create(std::shared_ptr<const BuiltIns> builtins,
                                                         ShellHooks hooks) {
    platform::gtk::OwnedString activation_token = take_activation_token();
    // Without a display there is nothing to show: a start-up failure, not the toolkit's own exit.
    // The toolkit tries the Wayland desktop first, then X11: both are named.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::string message = "cannot open the display";
        for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
            if (const char* value = g_getenv(name)) {
                message += std::string(" ") + name + "=" + value;
            }
        }
        return std::unexpected(base::Error(message));
    }
    auto shell = std::make_unique<GtkShell>(Private{}, builtins, std::move(hooks));
    // The name the desktop shows for the program, in its dialogs and notifications.
    if (builtins->settings.product_name) {
        g_set_application_name(builtins->settings.product_name->c_str());
    }

    // The application object: one instance per identifier and session.
    shell->application_ = make_shell_application(builtins->settings.identifier, instance_flags(),
                                                 std::move(activation_token));
    if (!shell->application_) {
        return std::unexpected(base::Error("the application object could not be created"));
    }
    shell->activate_ = platform::gtk::connect_signal(shell->application_.get(), "activate",
                                                     &on_activate, shell.get());

    // A cosmetic failure: the windows then keep the toolkit's icon, and one line says why.
    if (auto icons = product_icons()) {
        shell->icons_ = std::move(*icons);
    } else {
        std::fprintf(stderr, "the product icon cannot be used: %s\n",
                     icons.error().message().c_str());
    }
    return shell;
}

std::shared_ptr<const bridge::PathPlatform> GtkShell::known_folders() const {
    return std::make_shared<const KnownFolders>();
}

void GtkShell::make_webviews(const WebviewEnvironment& environment) {
    if (hooks_.make_webviews) {
        webviews_ = hooks_.make_webviews(environment);
    }
    if (!webviews_) {
        webviews_ = std::make_unique<window::NoWebviewFactory>();
    }
}

base::Result<int> GtkShell::run(std::function<base::Result<void>()> ready) {
    ready_ = std::move(ready);
    const int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
    if (failure_) {
        return std::unexpected(*failure_);
    }
    return exit_code_.value_or(status);
}

void GtkShell::on_activate(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->started_) {
        // A second start of the program: its window comes forward instead. The toolkit has taken
        // that start's startup id from the activation (on X11 with the time of the launch),
        // raises the window with it, and tells the launcher the start is complete once this
        // returns.
        for (const auto& window : shell->windows_->all()) {
            window->present();
        }
        return;
    }
    shell->started_ = true;
    if (auto ready = shell->ready_(); !ready) {
        shell->failure_ = ready.error();
        g_application_quit(G_APPLICATION(shell->application_.get()));
    }
}

base::Result<void> GtkShell::prepare_windows() {
    // The browser's cookies, storage and cache are the user's alone, before the engine writes
    // anything there.
    const std::string& identifier = builtins_->settings.identifier;
    for (const auto& folder :
         {window::gtk::web_data_folder(identifier), window::gtk::web_cache_folder(identifier)}) {
        if (auto made = platform::gtk::make_private_folder(folder); !made) {
            return std::unexpected(made.error());
        }
    }
    auto lock = InstanceLock::acquire(window::gtk::web_data_folder(identifier));
    if (!lock) {
        return std::unexpected(lock.error());
    }
    data_lock_ = std::move(*lock);

    theme_ = window::gtk::DesktopThemeWatch::create([this](window::Theme theme) {
        for (const auto& window : windows_->all()) {
            window->apply_theme(theme);
        }
    });
    return {};
}

base::Result<void> GtkShell::open_window(const window::WindowConfig& config,
                                         window::WindowEventSink& events) {
    window::gtk::WindowServices services;
    services.events = &events;
    services.theme = theme_ ? theme_->current() : window::Theme::light;
    services.icons = icons_;
    services.application = application_.get();
    auto window = window::gtk::NativeWindow::create(config, std::move(services));
    if (!window) {
        return std::unexpected(window.error());
    }
    const std::shared_ptr<window::gtk::NativeWindow> made = *window;
    if (auto added = windows_->add_with_webview(std::move(window), *webviews_); !added) {
        return added;
    }
    made->show_as_configured();
    return {};
}

bool GtkShell::forget_window(const std::string& label) {
    return windows_->forget(label);
}

void GtkShell::request_exit(int code) {
    if (!exit_code_) {
        exit_code_ = code;
    }
    g_application_quit(G_APPLICATION(application_.get()));
}

// Can run twice, once by an explicit call and again from the destructor: by then the table is
// empty and both resets do nothing. Each window leaves the table before it is destroyed, so a
// lookup by label during the destruction no longer finds it.
void GtkShell::finish() {
    for (const auto& window : windows_->all()) {
        windows_->remove(window->label());
        window->destroy();
    }
    theme_.reset();
    webviews_.reset();
}

ShellMaker shell_maker(ShellHooks hooks) {
    return [hooks = std::move(hooks)](const AppBuilder&, std::shared_ptr<const BuiltIns> builtins)
               -> base::Result<std::unique_ptr<PlatformShell>> {
        auto shell = GtkShell::create(std::move(builtins), hooks);
        if (!shell) {
            return std::unexpected(shell.error());
        }
        return std::move(*shell);
    };
}

}  // namespace fendrel::app::gtk
