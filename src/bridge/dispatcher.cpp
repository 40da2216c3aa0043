#include "bridge/dispatcher.hpp"

#include <cstdio>
#include <variant>

#include "bridge/invoke_key.hpp"
#include "bridge/names.hpp"
#include "bridge/text.hpp"

namespace fendrel::bridge {

std::optional<ModuleCommand> split_module_command(std::string_view command_text) {
    if (!command_text.starts_with(kModuleCommandPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = command_text.substr(kModuleCommandPrefix.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return ModuleCommand{rest, {}};
    }
    const std::string_view after = rest.substr(bar + 1);
    return ModuleCommand{rest.substr(0, bar), after.substr(0, after.find('|'))};
}

void write_diagnostic_line(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

PolicyGate::PolicyGate(std::shared_ptr<const AccessPolicy> policy) : policy_(std::move(policy)) {}

std::optional<std::vector<const GrantRow*>> PolicyGate::resolve(std::string_view command,
                                                                const WebviewLabels& labels,
                                                                const OriginClass& origin) const {
    return policy_->resolve(command, labels.window, labels.webview, origin);
}

bool PolicyGate::has_application_manifest() const {
    return policy_->has_application_manifest;
}

Dispatcher::Dispatcher(std::string invoke_key, std::shared_ptr<const AccessPolicy> policy,
                       std::shared_ptr<const ModuleRegistry> modules,
                       CommandHandler application_commands,
                       std::shared_ptr<const OriginClassifier> origins, DiagnosticSink diagnostics)
    : invoke_key_(std::move(invoke_key)),
      gate_(std::move(policy)),
      modules_(std::move(modules)),
      application_commands_(std::move(application_commands)),
      origins_(std::move(origins)),
      diagnostics_(std::move(diagnostics)) {}

void Dispatcher::dispatch(InvokeRequest&& request, Responder&& responder,
                          const WebviewLabels& labels) const {
    // Classify before anything else. The class views the request's address, so it is read only
    // before the request moves on.
    const OriginClass origin = request.sender == Sender::named ? origins_->classify(request.url)
                                                               : OriginClass{UnknownSender{}};

    // A request without the shell's key is dropped unanswered. The line names neither key:
    // the shell's key is a secret and the received one may be a near miss of it.
    if (!bridge::keys_equal(request.invoke_key, invoke_key_)) {
        diagnostics_("__SOREL_INVOKE_KEY__ did not match: received a key of " +
                     std::to_string(request.invoke_key.size()) + " characters");
        return;
    }

    // The lookup.
    std::optional<std::vector<const GrantRow*>> grants =
        gate_.resolve(request.command, labels, origin);

    // The gate covers module commands, every command when the application has a manifest
    // of its own, and everything any page but the shell's own sends; never the channel's fetch.
    const std::optional<ModuleCommand> module_command = split_module_command(request.command);
    const bool gated = (module_command || gate_.has_application_manifest() ||
                        !std::holds_alternative<LocalOrigin>(origin)) &&
                       request.command != kChannelFetchCommand;
    if (gated && !grants) {
        std::move(responder).reject(
            concatenated({"Command ", request.command, " not allowed by ACL"}));
        return;
    }

    Invocation invocation{labels.window, labels.webview,
                          grants ? std::move(*grants) : std::vector<const GrantRow*>{}};

    // Module commands go to their module, which sees the command name only.
    if (module_command) {
        const std::string module_name(module_command->module);
        std::string command_name(module_command->command);
        request.command = command_name;
        RouteResult routed =
            modules_->route(module_name, std::move(request), std::move(responder), invocation);
        if (auto* missing = std::get_if<ModuleMissing>(&routed)) {
            std::move(missing->responder)
                .reject(concatenated({"plugin ", module_name, " not found"}));
        } else if (auto* declined = std::get_if<Declined>(&routed)) {
            std::move(declined->responder)
                .reject(concatenated({"Command ", command_name, " not found"}));
        }
        return;
    }

    // Everything else is the application's.
    const std::string command_text = request.command;
    HandleResult handled =
        application_commands_
            ? application_commands_(std::move(request), std::move(responder), invocation)
            : HandleResult{Declined{std::move(responder)}};
    if (auto* declined = std::get_if<Declined>(&handled)) {
        std::move(declined->responder)
            .reject(concatenated({"Command ", command_text, " not found"}));
    }
}

}  // namespace fendrel::bridge
