// A test build of fendrel.exe whose built-in settings cannot be constructed, to prove the
// start-up failure path end to end. Never shipped.
#include <windows.h>

#include "app/win32/startup.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::win32::run_program(
        []() -> base::Result<app::BuiltIns> {
            return std::unexpected(base::Error("settings refused by the failing test build"));
        },
        {});
}
