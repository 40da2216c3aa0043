#pragma once

#include <span>
#include <string>
#include <string_view>

// The page-facing surface of the built-in modules: every command of every module and whether
// this application grants it. Manifests, permissions and grants are all derived from this one
// table.
namespace fendrel::bridge {

// Not granted unless said: an entry made without a grant grants nothing.
enum class Grant { not_granted, granted };

struct CatalogueCommand {
    std::string_view name;
    Grant grant;
};

struct CatalogueModule {
    std::string_view name;
    // The granted commands appear in the order of the module's default permission set.
    std::span<const CatalogueCommand> commands;
};

// The modules in the order the "core" default set names them.
std::span<const CatalogueModule> command_catalogue();

// The module of that name, or nullptr.
const CatalogueModule* find_catalogue_module(std::string_view name);

// "plugin:<module>|<command>".
std::string module_command(std::string_view module, std::string_view command);

// "core:<module>".
std::string module_manifest_name(std::string_view module);

// "allow-<command>" / "deny-<command>", with "_" written as "-".
std::string allow_permission_name(std::string_view command);
std::string deny_permission_name(std::string_view command);

}  // namespace fendrel::bridge
