// A test build of fendrel.exe whose address space is used up once the settings exist, so that
// the event loop's wake-up thread cannot get its stack. Never shipped.
#include <windows.h>

#include "address_space.hpp"
#include "app/settings.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/startup.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::win32::run_program(
        [] {
            auto builtins = app::construct_builtins(app::win32::load_default_window_icon);
            // Room for the heap, none for a 2 MiB stack.
            testing::take_address_space(8);
            return builtins;
        },
        {});
}
