// A test build of fendrel.exe for which the system refuses the settings thread, to prove that
// the refusal ends the program with its report. Never shipped.
#include <windows.h>

#include <cstdio>

#include "app/startup.hpp"
#include "app/win32/win32_shell.hpp"
#include "refused_threads.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    if (!test_hooks::refuse_new_threads()) {
        std::fputs("the test build found no import of CreateThread to redirect\n", stderr);
        return 3;
    }
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
            return std::unexpected(base::Error("the settings thread started after all"));
        },
        app::win32::shell_maker({}));
}
