// A test build of fendrel.exe whose built-in settings cannot be constructed, to prove the
// start-up failure path end to end. Never shipped.
#include <windows.h>

#include "app/startup.hpp"
#include "app/win32/win32_shell.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
            return std::unexpected(base::Error("settings refused by the failing test build"));
        },
        app::win32::shell_maker({}));
}
