// A test build of fendrel.exe whose settings construction needs 6 MiB of stack: it completes on
// the settings thread's 8 MiB and would overflow the 1 MiB a thread gets by default. It then
// fails on purpose, so that the program ends at once. Never shipped.
#include <windows.h>

#include <cstddef>

#include "app/startup.hpp"
#include "app/win32/win32_shell.hpp"

namespace {

constexpr std::size_t kNeeded = 6 * 1024 * 1024;
constexpr std::size_t kFrame = 16 * 1024;

// Each call keeps a frame of its own on the stack, down to the depth asked for.
std::size_t descend(std::size_t frames) {
    volatile char frame[kFrame];
    frame[frames % kFrame] = static_cast<char>(frames);
    if (frames == 0) {
        return frame[0];
    }
    return descend(frames - 1) + frame[kFrame - 1];
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
            descend(kNeeded / kFrame);
            return std::unexpected(base::Error("6 MiB of stack used by the settings"));
        },
        app::win32::shell_maker({}));
}
