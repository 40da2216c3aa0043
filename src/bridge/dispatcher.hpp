#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/access_policy.hpp"
#include "bridge/invoke.hpp"
#include "bridge/module.hpp"
#include "bridge/module_registry.hpp"
#include "bridge/origin.hpp"

namespace fendrel::bridge {

// "plugin:<module>|<command>" split into its two names.
struct ModuleCommand {
    std::string_view module;
    std::string_view command;
};
std::optional<ModuleCommand> split_module_command(std::string_view command_text);

// The window and web view a request came from.
struct WebviewLabels {
    std::string window;
    std::string webview;
};

// The application's own commands (those without the "plugin:" prefix).
using CommandHandler = std::function<HandleResult(InvokeRequest, Responder, const Invocation&)>;

// Where the dispatcher writes its one diagnostic line.
using DiagnosticSink = std::function<void(std::string_view line)>;
void write_diagnostic_line(std::string_view line);

// The access policy table. It is built before the first page loads and never changes after, so
// any thread reads it without a lock.
class PolicyGate {
  public:
    explicit PolicyGate(std::shared_ptr<const AccessPolicy> policy);

    std::optional<std::vector<const GrantRow*>> resolve(std::string_view command,
                                                        const WebviewLabels& labels,
                                                        const OriginClass& origin) const;
    bool has_application_manifest() const;

  private:
    std::shared_ptr<const AccessPolicy> policy_;
};

// Checks every page request (origin, invoke key, access policy) and routes it to a built-in
// module or to the application's command handler, or refuses it. Keeps no state between
// requests; any thread may dispatch.
class Dispatcher {
  public:
    Dispatcher(std::string invoke_key, std::shared_ptr<const AccessPolicy> policy,
               std::shared_ptr<const ModuleRegistry> modules, CommandHandler application_commands,
               std::shared_ptr<const OriginClassifier> origins,
               DiagnosticSink diagnostics = write_diagnostic_line);

    // The responder is called at most once, possibly later and on another thread; a request
    // with the wrong invoke key is never answered. Both are taken by reference to what the
    // caller gives up, as a refused request is never moved on: it saves a move of each.
    void dispatch(InvokeRequest&& request, Responder&& responder,
                  const WebviewLabels& labels) const;

  private:
    std::string invoke_key_;
    PolicyGate gate_;
    std::shared_ptr<const ModuleRegistry> modules_;
    CommandHandler application_commands_;
    std::shared_ptr<const OriginClassifier> origins_;
    DiagnosticSink diagnostics_;
};

}  // namespace fendrel::bridge
