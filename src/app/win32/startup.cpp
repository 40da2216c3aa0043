#include "app/win32/startup.hpp"

#include <optional>

#include "app/app_builder.hpp"
#include "app/win32/fatal.hpp"
#include "app/win32/threads.hpp"
#include "platform/win32/ole_apartment.hpp"

namespace fendrel::app::win32 {
namespace {

// Builds and runs the application inside the main thread's apartment, which it leaves only
// after the application is gone.
int run_application(AppBuilder builder, BuiltIns builtins, ApplicationHooks& hooks) {
    const auto apartment = platform::win32::OleApartment::enter();
    if (!apartment) {
        fatal_exit("Fendrel failed to start: " + apartment.error().diagnostic());
    }
    auto app = Application::build(std::move(builder), std::move(builtins), std::move(hooks));
    if (!app) {
        fatal_exit("Fendrel failed to start: " + app.error().diagnostic());
    }
    const base::Result<int> ended = (*app)->run();
    if (!ended) {
        fatal_exit(ended.error().message(), ended.error().where());
    }
    (*app)->finish();
    return *ended;
}

}  // namespace

void run_program(const SettingsConstructor& construct_settings, ApplicationHooks hooks) {
    name_current_thread("main");
    report_stack_overflows();

    // The builder: the invoke key and the request transport script.
    auto builder = create_app_builder();
    if (!builder) {
        fatal_exit("Fendrel failed to start: " + builder.error().diagnostic());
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

    const int exit_code = run_application(std::move(*builder), std::move(**constructed), hooks);
    exit_process(exit_code);
}

}  // namespace fendrel::app::win32
