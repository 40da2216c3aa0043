#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/content_protocol.hpp"
#include "window/webview_handlers.hpp"
#include "window/window_config.hpp"

// How a web view serves the shell's own schemes: as addresses on "http" (or "https") whose host
// begins with the scheme's name and a dot.
namespace fendrel::window {

using base::ContentProtocol;

// The embedded browser's resource filter for a scheme: "http://ipc.*".
std::string shell_scheme_filter(std::string_view name, ContentProtocol protocol);

// The scheme a request address belongs to, when it begins with the protocol's prefix, a scheme's
// name and a dot; null otherwise (the browser then handles the request itself).
const ShellScheme* shell_scheme_for(std::string_view url, std::span<const ShellScheme> schemes,
                                    ContentProtocol protocol);

// The address a web view is pointed at for its entry's start address: an outside address as it
// is; the shell's own content and application schemes on their "http" (or "https") form.
std::string navigation_address(const WindowUrl& url, ContentProtocol protocol);

// The same for an engine that serves the shell's schemes itself: the shell's own content as
// "sorel://localhost/<path>", application schemes and outside addresses as they are.
std::string custom_scheme_navigation_address(const WindowUrl& url);

}  // namespace fendrel::window
