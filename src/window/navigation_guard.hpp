#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/url.hpp"
#include "window/webview_handlers.hpp"

// Keeps hosted pages away from the shell's own addresses on an engine that serves the shell's
// schemes itself: a document of another origin must not become one of the shell's own, by
// assignment, link or a redirect of its server, and no page opens the user's files.
namespace fendrel::window {

// Whether a navigation to `target` may go ahead. `committed_scheme` is the scheme of the
// document the web view shows (none before its first document commits, while only the shell
// navigates). The shell's schemes and "file" are reached only from the shell's own first load or
// from a document that is itself on one of the shell's schemes; everything else goes ahead.
bool navigation_allowed(const base::Url& target, std::optional<std::string_view> committed_scheme,
                        std::span<const ShellScheme> shell_schemes);

}  // namespace fendrel::window
