// A test build of fendrel.exe started with no room left in its address space for the settings
// thread's stack, to prove that the system's refusal ends the program with its report. Never
// shipped.
#include <windows.h>

#include "address_space.hpp"
#include "app/win32/startup.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    // Room for the heap, none for an 8 MiB stack.
    testing::take_address_space(4);
    app::win32::run_program(
        []() -> base::Result<app::BuiltIns> {
            return std::unexpected(base::Error("the settings thread started after all"));
        },
        {});
}
