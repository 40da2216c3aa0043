// A test build of fendrel.exe whose built-in settings throw an exception nothing catches, to
// prove the report and the exit code of an uncaught exception. Never shipped.
#include <windows.h>

#include <stdexcept>

#include "app/startup.hpp"
#include "app/win32/win32_shell.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
            throw std::runtime_error("thrown by the throwing test build");
        },
        app::win32::shell_maker({}));
}
