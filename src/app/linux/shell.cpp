// The life of the shell on GTK and WebKitGTK.
#include "app/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/linux/gtk_shell.hpp"
#include "app/linux/product_icons.hpp"
#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/webview_handlers.hpp"
#include "bridge/names.hpp"
#include "platform/process.hpp"
#include "window/linux/webkit/webkit_factory.hpp"
#include "window/window_events.hpp"

namespace fendrel::app {
namespace {

#if defined(FENDREL_TEST_HOOKS)
// Test builds only: another start address, a page of the shell's own content, a certificate the
// engine trusts for one host, and a log of what the user would see and the shell would hear.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

base::Result<BuiltIns> with_test_start_address(base::Result<BuiltIns> builtins) {
    const auto address = environment("FENDREL_TEST_START_URL");
    if (!builtins || !address) {
        return builtins;
    }
    auto url = base::Url::parse(*address);
    if (!url) {
        return std::unexpected(
            base::Error("FENDREL_TEST_START_URL is not a URL: " + url.error().message()));
    }
    for (window::WindowConfig& config : builtins->settings.application.windows) {
        config.url = window::ExternalUrl{*url};
    }
    return builtins;
}

// The file FENDREL_TEST_CONTENT_PAGE names, served as sorel://localhost/local.html.
base::Result<BuiltIns> with_test_content_page(base::Result<BuiltIns> builtins) {
    const auto file = environment("FENDREL_TEST_CONTENT_PAGE");
    if (!builtins || !file) {
        return builtins;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return std::unexpected(base::Error("FENDREL_TEST_CONTENT_PAGE cannot be read: " + *file));
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    builtins->assets.add("local.html", {base::Bytes(text.begin(), text.end()), "text/html"});
    return builtins;
}

// Test builds only: what the user would see and what pages would hear, one JSON line each, in
// the file FENDREL_TEST_LOG names.
void write_test_log(const nlohmann::json& line) {
    static const std::optional<std::string> file = environment("FENDREL_TEST_LOG");
    if (!file) {
        return;
    }
    if (std::FILE* log = std::fopen(file->c_str(), "a")) {
        const std::string text =
            line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fprintf(log, "%s\n", text.c_str());
        std::fclose(log);
    }
}

void log_window_event(const std::string& label, const window::WindowEvent& event) {
    write_test_log({{"window", label},
                    {"event", window::page_event_name(event)},
                    {"payload", window::page_event_payload(event)}});
}

std::optional<window::gtk::WebContextSetup::TrustedCertificate> trusted_test_certificate(
    const BuiltIns& builtins) {
    const auto file = environment("FENDREL_TEST_TRUST_CERT");
    if (!file || builtins.settings.application.windows.empty()) {
        return std::nullopt;
    }
    if (const auto host = environment("FENDREL_TEST_TRUST_HOST")) {
        return window::gtk::WebContextSetup::TrustedCertificate{*file, *host};
    }
    const auto* external =
        std::get_if<window::ExternalUrl>(&builtins.settings.application.windows.front().url);
    if (external == nullptr) {
        return std::nullopt;
    }
    return window::gtk::WebContextSetup::TrustedCertificate{*file, external->url.hostname()};
}

// Each request on the request scheme is logged with the Origin the engine gave it.
window::WebviewHandlers with_logged_origins(window::WebviewHandlers handlers) {
    for (window::ShellScheme& scheme : handlers.schemes) {
        if (scheme.name != bridge::kRequestSchemeName) {
            continue;
        }
        scheme.handle = [handle = std::move(scheme.handle)](base::HttpRequest request,
                                                            window::SchemeAnswer answer) {
            write_test_log({{"scheme", request.url},
                            {"method", request.method},
                            {"origin", request.headers.get("Origin").value_or("")}});
            handle(std::move(request), std::move(answer));
        };
    }
    return handlers;
}
#endif

base::Result<BuiltIns> construct_settings() {
    auto builtins = construct_builtins(gtk::load_default_window_icon);
#if defined(FENDREL_TEST_HOOKS)
    builtins = with_test_content_page(with_test_start_address(std::move(builtins)));
#endif
    return builtins;
}

// Every window gets its web view from WebKitGTK, with the application's page bridge.
std::unique_ptr<window::WebviewFactory> make_webviews(const WebviewEnvironment& env) {
    window::gtk::WebkitFactorySetup setup;
    setup.identifier = env.builtins->settings.identifier;
    setup.handlers_for = [bridge = env.bridge](const std::string& window_label,
                                               const std::string& webview_label) {
        auto handlers =
            webview_handlers(*bridge, window_label, webview_label, bridge::ContentProtocol::http);
#if defined(FENDREL_TEST_HOOKS)
        handlers = with_logged_origins(std::move(handlers));
#endif
        return handlers;
    };
#if defined(FENDREL_TEST_HOOKS)
    setup.trusted_certificate = trusted_test_certificate(*env.builtins);
    setup.observers.notice = [](std::string_view text) { write_test_log({{"notice", text}}); };
    setup.observers.find = [](bool shown, std::string_view status) {
        write_test_log({{"find", {{"shown", shown}, {"status", status}}}});
    };
    setup.observers.menu = [](const std::vector<std::string>& items) {
        write_test_log({{"menu", items}});
    };
    setup.observers.load_failure = [](std::string_view title) {
        write_test_log({{"load_failure", title}});
    };
#endif
    return std::make_unique<window::gtk::WebkitFactory>(std::move(setup));
}

}  // namespace

// A test build's executable may define this function itself, with the test hooks; the linker then
// leaves this definition in the library.
void run_shell(std::span<char* const> arguments) {
    // --help and --version are answered before anything needs a display.
    const std::vector<std::string_view> given(arguments.begin() + (arguments.empty() ? 0 : 1),
                                              arguments.end());
    if (const auto answer = answer_command_line(given)) {
        std::fputs(answer->text.c_str(), stdout);
        platform::exit_process(answer->exit_code);
    }
    ApplicationHooks hooks;
#if defined(FENDREL_TEST_HOOKS)
    hooks.observe_events = log_window_event;
#endif
    run_program(construct_settings, gtk::shell_maker({.make_webviews = make_webviews}),
                std::move(hooks));
}

}  // namespace fendrel::app
