#include "bridge/access_policy.hpp"

#include <utility>

#include "bridge/command_catalogue.hpp"

namespace fendrel::bridge {
namespace {

constexpr std::string_view kCoreManifest = "core";
constexpr std::string_view kDefaultSet = "default";
// Every grant of this application is for the main window only.
constexpr std::string_view kGrantedWindow = "main";

std::string default_set_reference(std::string_view module) {
    return module_manifest_name(module) + ":" + std::string(kDefaultSet);
}

bool any_matches(const std::vector<base::Glob>& patterns, std::string_view label) {
    for (const base::Glob& pattern : patterns) {
        if (pattern.matches(label)) {
            return true;
        }
    }
    return false;
}

Manifest module_manifest(const CatalogueModule& module) {
    Manifest manifest;
    PermissionSet defaults{std::string(kDefaultSet), "", {}};
    for (const CatalogueCommand& command : module.commands) {
        std::string allow = allow_permission_name(command.name);
        std::string deny = deny_permission_name(command.name);
        if (command.grant == Grant::granted) {
            defaults.permissions.push_back(allow);
        }
        manifest.permissions.emplace(
            allow,
            Permission{
                allow, std::nullopt, {std::string(command.name)}, {}, std::nullopt, std::nullopt});
        manifest.permissions.emplace(
            deny,
            Permission{
                deny, std::nullopt, {}, {std::string(command.name)}, std::nullopt, std::nullopt});
    }
    manifest.default_set = std::move(defaults);
    return manifest;
}

}  // namespace

bool context_matches(const GrantContext& context, const OriginClass& origin) {
    if (std::holds_alternative<LocalContext>(context)) {
        return std::holds_alternative<LocalOrigin>(origin);
    }
    const auto* remote_origin = std::get_if<RemoteOrigin>(&origin);
    return remote_origin != nullptr &&
           std::get<RemoteContext>(context).pattern.test(remote_origin->url.get());
}

std::optional<std::vector<const GrantRow*>> AccessPolicy::resolve(std::string_view command,
                                                                  std::string_view window_label,
                                                                  std::string_view webview_label,
                                                                  const OriginClass& origin) const {
    // A matching deny row refuses, whatever the labels. (OPTIMIZATION: most tables deny nothing,
    // and an empty table is not worth hashing the command for.)
    if (auto denied =
            denied_commands.empty() ? denied_commands.end() : denied_commands.find(command);
        denied != denied_commands.end()) {
        for (const GrantRow& row : denied->second) {
            if (context_matches(row.context, origin)) {
                return std::nullopt;
            }
        }
    }

    // No allow rows, no access.
    auto allowed = allowed_commands.find(command);
    if (allowed == allowed_commands.end()) {
        return std::nullopt;
    }

    // Keep, in table order, the rows for this origin and one of these labels.
    std::vector<const GrantRow*> kept;
    for (const GrantRow& row : allowed->second) {
        if (context_matches(row.context, origin) &&
            (any_matches(row.webview_patterns, webview_label) ||
             any_matches(row.window_patterns, window_label))) {
            kept.push_back(&row);
        }
    }

    // None kept is none.
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

base::Result<AccessPolicy> build_access_policy() {
    AccessPolicy policy;

    // The grouping manifest: no permissions of its own, the module defaults in catalogue order.
    Manifest core;
    PermissionSet core_defaults{std::string(kDefaultSet), "", {}};
    for (const CatalogueModule& module : command_catalogue()) {
        core_defaults.permissions.push_back(default_set_reference(module.name));
    }
    core.default_set = std::move(core_defaults);
    policy.manifests.emplace(std::string(kCoreManifest), std::move(core));

    // One manifest per module.
    for (const CatalogueModule& module : command_catalogue()) {
        policy.manifests.insert_or_assign(module_manifest_name(module.name),
                                          module_manifest(module));
    }

    // The "core" default set granted to window "main" for local content.
    auto main_window = base::Glob::compile(kGrantedWindow);
    if (!main_window) {
        return std::unexpected(main_window.error());
    }
    for (const CatalogueModule& module : command_catalogue()) {
        for (const CatalogueCommand& command : module.commands) {
            if (command.grant != Grant::granted) {
                continue;
            }
            std::vector<GrantRow> rows;
            rows.push_back(GrantRow{LocalContext{}, {*main_window}, {}, std::nullopt});
            policy.allowed_commands.insert_or_assign(module_command(module.name, command.name),
                                                     std::move(rows));
        }
    }

    // No denials, no scopes, no manifest of the application's own.
    policy.has_application_manifest = false;
    return policy;
}

}  // namespace fendrel::bridge
