/*
 * Lets a navigation to "file" or to a shell scheme through only while no document has committed,
 * or when the committed document is itself on a shell scheme.
 */
#include "window/navigation_guard.hpp"

#include <algorithm>

namespace fendrel::window {

namespace {

bool is_shell_scheme(std::string_view scheme, std::span<const ShellScheme> shell_schemes) {
    return std::any_of(shell_schemes.begin(), shell_schemes.end(),
                       [scheme](const ShellScheme& shell) { return shell.name == scheme; });
}

}  // namespace

bool navigation_allowed(const base::Url& target, std::optional<std::string_view> committed_scheme,
                        std::span<const ShellScheme> shell_schemes) {
    const bool guarded =
        target.scheme() == "file" || is_shell_scheme(target.scheme(), shell_schemes);
    if (!guarded || !committed_scheme) {
        return true;
    }
    // A committed "file" document is refused here unless "file" is itself listed among the shell
    // schemes.
    return is_shell_scheme(*committed_scheme, shell_schemes);
}

}  // namespace fendrel::window
