#include "app/startup.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "app/app_builder.hpp"
#include "app/fatal_report.hpp"

namespace fendrel::app {
namespace {

// A failure to start, reported where it arose.
[[noreturn]] void failed_to_start(const base::Error& error) {
    if (error.is_complete_report()) {
        fatal_exit(error.message(), error.where());
    }
    fatal_exit("Fendrel failed to start: " + error.message(), error.where());
}

// The built-in settings, on a thread with room for their construction. A failure is reported
// by that thread, then in one plain line by the main thread, and ends the process.
BuiltIns construct_on_settings_thread(const SettingsConstructor& construct_settings) {
    std::optional<base::Result<BuiltIns>> constructed;
    auto settings_thread = platform::Thread::start(
        kSettingsThreadStack, "settings", [&constructed, &construct_settings] {
            constructed = construct_settings();
            if (!*constructed) {
                const base::Error& error = constructed->error();
                write_fatal_report(error.message(), error.where());
            }
        });
    if (!settings_thread) {
        fatal_exit("unable to create thread with 8MiB stack: " + settings_thread.error().message());
    }
    settings_thread->join();
    if (!constructed || !*constructed) {
        write_error_line("the built-in settings failed during their creation");
        platform::exit_process(kFatalExitCode);
    }
    return std::move(**constructed);
}

}  // namespace

void run_program(const SettingsConstructor& construct_settings, const ShellMaker& make_shell,
                 ApplicationHooks hooks) {
    platform::name_current_thread("main");
    platform::report_stack_overflows();
    std::set_terminate(report_uncaught_exception);

    // The builder: the invoke key and the request transport script.
    auto builder = create_app_builder();
    if (!builder) {
        failed_to_start(builder.error());
    }

    auto builtins =
        std::make_shared<const BuiltIns>(construct_on_settings_thread(construct_settings));
    auto shell = make_shell(*builder, builtins);
    if (!shell) {
        failed_to_start(shell.error());
    }
    auto app =
        Application::build(std::move(*builder), builtins, std::move(*shell), std::move(hooks));
    if (!app) {
        failed_to_start(app.error());
    }

    const base::Result<int> ended = (*app)->run();
    if (!ended) {
        fatal_exit(ended.error().message(), ended.error().where());
    }
    (*app)->finish();
    // Nothing is unwound: no thread joined, no static object released, no apartment left.
    platform::exit_process(*ended);
}

}  // namespace fendrel::app
