// The entry point of fendrel.exe.
#include <windows.h>

#include "app/settings.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/startup.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::win32::run_program(
        [] { return app::construct_builtins(app::win32::load_default_window_icon); }, {});
}
