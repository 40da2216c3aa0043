#include "app/linux/startup.hpp"

#include <optional>

#include "app/app_builder.hpp"
#include "app/linux/fatal.hpp"

namespace fendrel::app::gtk {

void run_program(const SettingsConstructor& construct_settings, ApplicationHooks hooks) {
    name_current_thread("main");
    report_stack_overflows();

    // The builder: the invoke key and the request transport script.
    auto builder = create_app_builder();
    if (!builder) {
        fatal_exit("Fendrel failed to start: " + builder.error().message(),
                   builder.error().where());
    }

    // The built-in settings, on a thread with room for their construction.
    std::optional<base::Result<BuiltIns>> constructed;
    auto settings_thread =
        NativeThread::start(kSettingsThreadStack, "settings", [&constructed, &construct_settings] {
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
        write_fatal_report("the built-in settings failed during their creation");
        exit_process(kFatalExitCode);
    }

    auto app = Application::build(std::move(*builder), std::move(**constructed), std::move(hooks));
    if (!app) {
        fatal_exit("Fendrel failed to start: " + app.error().message(), app.error().where());
    }

    const base::Result<int> ended = (*app)->run();
    if (!ended) {
        fatal_exit(ended.error().message(), ended.error().where());
    }
    // The engine's processes are told to end with its context, so that they store what they
    // still hold.
    (*app)->finish();
    app->reset();
    exit_process(*ended);
}

}  // namespace fendrel::app::gtk
