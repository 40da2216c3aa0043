#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/invoke.hpp"

namespace fendrel::bridge {

struct GrantRow;

// Whether a page script is meant for the top document only. The mark travels with the script;
// which frames actually run it is the embedded browser's rule.
enum class FrameScope { main_frame_only, all_frames };

struct PageScript {
    std::string text;
    FrameScope frames = FrameScope::main_frame_only;
};

// Who sent a request, and the grant rows the access policy found for it (commands read their
// scopes from them). The rows belong to the policy table, which outlives every request.
struct Invocation {
    std::string window_label;
    std::string webview_label;
    std::vector<const GrantRow*> grants;
};

struct Handled {};
// The handler does not know the command and gives the responder back for the refusal.
struct Declined {
    Responder responder;
};
using HandleResult = std::variant<Handled, Declined>;

// A built-in module: a named group of commands, with an optional page script.
class Module {
  public:
    virtual ~Module() = default;

    virtual std::string_view name() const = 0;
    virtual std::optional<PageScript> page_script() const { return std::nullopt; }

    // `request.command` holds the command name only ("title", not "plugin:window|title"). A
    // handled request is answered through the responder, now or later, from any thread.
    virtual HandleResult handle(InvokeRequest request, Responder responder,
                                const Invocation& invocation) = 0;
};

}  // namespace fendrel::bridge
