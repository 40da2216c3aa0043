// A test build of fendrel.exe whose settings thread overflows its stack, to prove the one-line
// report naming the thread. Never shipped.
#include <windows.h>

#include <cstddef>

#include "app/startup.hpp"
#include "app/win32/win32_shell.hpp"

namespace {

// Each call keeps a page of its own on the stack until the stack is gone.
std::size_t descend(std::size_t depth) {
    volatile char page[4096];
    page[depth % sizeof page] = static_cast<char>(depth);
    if (depth == static_cast<std::size_t>(-1)) {
        return page[0];
    }
    return descend(depth + 1) + page[0];
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
            descend(0);
            return std::unexpected(base::Error("the stack did not overflow"));
        },
        app::win32::shell_maker({}));
}
