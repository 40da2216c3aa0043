// A test build of fendrel.exe for which the system refuses every thread once the settings exist,
// so that the event loop's wake-up thread cannot start. Never shipped.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/win32_shell.hpp"
#include "refused_threads.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::run_program(
        [] {
            auto builtins = app::construct_builtins(app::win32::load_default_window_icon);
            if (!test_hooks::refuse_new_threads()) {
                std::fputs("the test build found no import of CreateThread to redirect\n", stderr);
                std::_Exit(3);
            }
            return builtins;
        },
        app::win32::shell_maker({}));
}
