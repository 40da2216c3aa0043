// Test builds of the Linux shell whose built-in settings fail, or whose settings thread overflows
// its stack, to prove the report lines and exit status. Never shipped.
#include <cstddef>

#include "app/linux/gtk_shell.hpp"
#include "app/startup.hpp"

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

int main() {
    using namespace fendrel;
    app::run_program(
        []() -> base::Result<app::BuiltIns> {
#if defined(FENDREL_OVERFLOW_SETTINGS)
            descend(0);
            return std::unexpected(base::Error("the stack did not overflow"));
#else
            return std::unexpected(base::Error("settings refused for the test"));
#endif
        },
        app::gtk::shell_maker({}));
}
