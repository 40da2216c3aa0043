// A test build of fendrel.exe whose main thread is already in the multi-threaded apartment when
// the program starts, where OLE (drag and drop, the browser's windows) cannot work, to prove that
// start-up then ends with the system's HRESULT. Never shipped.
#include <objbase.h>
#include <windows.h>

#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/win32_shell.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    app::run_program([] { return app::construct_builtins(app::win32::load_default_window_icon); },
                     app::win32::shell_maker({}));
}
