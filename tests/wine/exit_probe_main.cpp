// A test build of fendrel.exe that tells on an end that unwinds: it reports on standard error
// when the main thread leaves its OLE apartment and when a static object is released. The
// program must end at once after its last window, so neither line may ever appear. Never
// shipped.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "../win32/import_redirect.hpp"
#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/shell_hooks.hpp"
#include "app/win32/win32_shell.hpp"

namespace {

void* system_ole_uninitialize = nullptr;

void WINAPI reporting_ole_uninitialize() {
    std::fputs("the apartment was left\n", stderr);
    std::fflush(stderr);
    reinterpret_cast<void(WINAPI*)()>(system_ole_uninitialize)();
}

// Stands for the program's own static objects, such as the shared browser environments.
struct ReportsItsRelease {
    ~ReportsItsRelease() {
        std::fputs("a static object was released\n", stderr);
        std::fflush(stderr);
    }
};
const ReportsItsRelease static_object;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    if (!test_hooks::redirect_import("OleUninitialize",
                                     reinterpret_cast<void*>(&reporting_ole_uninitialize),
                                     &system_ole_uninitialize)) {
        std::fputs("the test build found no import of OleUninitialize to redirect\n", stderr);
        std::_Exit(3);
    }
    app::run_program([] { return app::construct_builtins(app::win32::load_default_window_icon); },
                     app::win32::shell_maker(app::win32::shell_hooks()));
}
