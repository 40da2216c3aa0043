#include "app/win32/startup.hpp"

#include <optional>
#include <utility>

#include "app/app_builder.hpp"
#include "app/win32/fatal.hpp"
#include "app/win32/threads.hpp"
#include "platform/win32/ole_apartment.hpp"
#include "window/win32/system_info.hpp"

namespace fendrel::app::win32 {
namespace {

// A failure to start, reported where it arose.
[[noreturn]] void failed_to_start(const base::Error& error) {
    if (error.is_complete_report()) {
        fatal_exit(error.message(), error.where());
    }
    fatal_exit("Fendrel failed to start: " + error.message(), error.where());
}

// Builds and runs the application inside the main thread's apartment, then ends the process
// there and then: nothing is unwound, no thread joined, the apartment is not left and no static
// object is released (the browser's objects would be released after COM is gone).
[[noreturn]] void run_application(AppBuilder builder, BuiltIns builtins, ApplicationHooks& hooks) {
    // Before OLE makes its hidden window: windows made earlier keep the system's DPI scaling.
    window::win32::make_process_dpi_aware();
    const auto apartment = platform::win32::OleApartment::enter();
    if (!apartment) {
        failed_to_start(apartment.error());
    }
    auto app = Application::build(std::move(builder), std::move(builtins), std::move(hooks));
    if (!app) {
        failed_to_start(app.error());
    }
    const base::Result<int> ended = (*app)->run();
    if (!ended) {
        fatal_exit(ended.error().message(), ended.error().where());
    }
    (*app)->finish();
    exit_process(*ended);
}

}  // namespace

void run_program(const SettingsConstructor& construct_settings, ApplicationHooks hooks) {
    name_current_thread("main");
    report_stack_overflows();

    // The builder: the invoke key and the request transport script.
    auto builder = create_app_builder();
    if (!builder) {
        failed_to_start(builder.error());
    }
    for (auto& module : std::exchange(hooks.additional_modules, {})) {
        builder->additional_modules.push_back(std::move(module));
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
        // The settings thread has reported the failure itself: one plain line more, no second
        // report.
        write_error_line("the built-in settings failed during their creation");
        exit_process(kFatalExitCode);
    }

    run_application(std::move(*builder), std::move(**constructed), hooks);
}

}  // namespace fendrel::app::win32
