// bridge-host: runs the page bridge for one web view "main" and serves it over JSON lines on
// standard input and output (README.md).
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "app/app_builder.hpp"
#include "app/settings.hpp"
#include "host_protocol.hpp"
#include "local_pages.hpp"

namespace {

// Made from a literal and therefore NUL-terminated, which fputs needs when given data().
constexpr std::string_view kUsage =
    "usage: bridge-host [--local-page] [--echo-command]\n"
    "  --local-page    compile in a test page, served at http://sorel.localhost/index.html\n"
    "  --echo-command  the application answers its command \"echo\" with the request's payload\n";

// Builds an asset set holding one page under the name "index.html"; the bytes are copied, so the
// set does not depend on the page's view.
fendrel::bridge::EmbeddedAssets local_assets() {
    fendrel::bridge::EmbeddedAssets assets;
    const std::string_view page = fendrel::bridge_host::pages::local_page_html();
    assets.add("index.html",
               {fendrel::base::Bytes(page.begin(), page.end()), "text/html; charset=utf-8"});
    return assets;
}

// An application command that answers with what it was sent, so that tests can ask for answers
// of any size and kind. The product's own handler declines every command.
fendrel::bridge::HandleResult echo_command(fendrel::bridge::InvokeRequest request,
                                           fendrel::bridge::Responder responder,
                                           const fendrel::bridge::Invocation&) {
    if (request.command != "echo") {
        // Handing the responder back with Declined leaves the request unanswered here and lets the
        // caller still answer it.
        return fendrel::bridge::Declined{std::move(responder)};
    }
    // The answer keeps the kind of the request: raw bytes are moved back as bytes, and a JSON body
    // comes back as JSON.
    if (auto* bytes = std::get_if<fendrel::base::Bytes>(&request.body)) {
        std::move(responder)(fendrel::bridge::BytesAnswer{std::move(*bytes)});
    } else {
        std::move(responder)(fendrel::bridge::json_answer(std::get<nlohmann::json>(request.body)));
    }
    return fendrel::bridge::Handled{};
}

// Diagnostics go to standard error, because standard output carries the protocol. The result is
// the exit status for a failed start; 2 is for wrong usage.
int fail(const std::string& message) {
    std::fprintf(stderr, "bridge-host: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool local_page = false;
    bool echo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--local-page") {
            local_page = true;
        } else if (argument == "--echo-command") {
            echo = true;
        } else {
            std::fputs(kUsage.data(), stderr);
            // The first argument that is not one of the two switches ends the program, so "--help"
            // exits with 0 and an unknown one with 2.
            return argument == "--help" ? 0 : 2;
        }
    }

    auto builder = fendrel::app::create_app_builder(fendrel::bridge::kWindowsProfile);
    if (!builder) {
        return fail(builder.error().diagnostic());
    }
    if (echo) {
        // Must be set before the builder is moved into build_page_bridge below.
        builder->command_handler = echo_command;
    }
    auto builtins = local_page ? fendrel::app::construct_builtins(nullptr, local_assets())
                               : fendrel::app::construct_builtins(nullptr);
    if (!builtins) {
        return fail(builtins.error().diagnostic());
    }

    auto windows = std::make_shared<fendrel::bridge::testing::FakeWindowRegistry>();
    // Host asks the bridge for handlers by the label "main", so the window and its web view must
    // carry that label.
    windows->add_window("main");
    auto webview = windows->add_webview("main", "main");
    auto bridge =
        fendrel::app::build_page_bridge(std::move(*builder), *builtins, {windows, nullptr});
    if (!bridge) {
        return fail(bridge.error().diagnostic());
    }

    fendrel::bridge_host::Host host(*bridge, windows, webview, [](const std::string& line) {
        // Flushed after each line, since a client reading through a pipe may wait for this answer
        // before it sends more.
        std::cout << line << '\n' << std::flush;
    });
    std::string line;
    // Requests are handled one after another in input order, and the end of input ends the program
    // with status 0.
    while (std::getline(std::cin, line)) {
        // Blank lines are skipped, where the parser would answer them with an error. getline
        // leaves a carriage return in place, so "\r" counts as blank too.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        host.handle_line(line);
    }
    return 0;
}
