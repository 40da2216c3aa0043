#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/ascii_scan.hpp"
#include "base/error.hpp"
#include "base/glob.hpp"
#include "base/url.hpp"
#include "base/url_pattern.hpp"

namespace fendrel::bridge {

// Who a grant row is for: the shell's own content, or remote pages whose address matches.
struct LocalContext {};
struct RemoteContext {
    std::string pattern_text;
    base::UrlPattern pattern;
};
using GrantContext = std::variant<LocalContext, RemoteContext>;

struct GrantRow {
    GrantContext context;
    std::vector<base::Glob> window_patterns;
    std::vector<base::Glob> webview_patterns;
    std::optional<std::uint64_t> scope_id;  // key into AccessPolicy::command_scopes
};

// Where the page asking comes from.
struct LocalOrigin {};
// Views the page's address rather than copying it: a classification lives only as long as the
// request it was made for.
struct RemoteOrigin {
    std::reference_wrapper<const base::Url> url;
};
// A remote page whose address nobody vouches for (a message the engine hands over without its
// sender): no grant matches it, not even one for every remote address.
struct UnknownSender {};
using OriginClass = std::variant<LocalOrigin, RemoteOrigin, UnknownSender>;

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct Permission {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allow;  // command names
    std::vector<std::string> deny;
    std::optional<nlohmann::json> scope_allow;
    std::optional<nlohmann::json> scope_deny;
};

struct Manifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> permission_sets;
};

// The compiled answer to "may this page, in this window, call this command?". Read-only once
// built; maps are ordered by the byte order of their keys.
// Grant rows by command. Hashed, as every request looks its command up, and transparent, so
// that the lookup takes the request's command without a copy.
struct CommandHash {
    using is_transparent = void;
    // OPTIMIZATION: eight bytes at a time, each word mixed by a multiply. The table is built
    // once and never takes keys from pages, so a quick hash cannot be steered into collisions.
    std::size_t operator()(std::string_view command) const noexcept {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
        std::uint64_t hash = command.size();
        for (std::size_t at = 0; at < command.size(); at += 8) {
            hash = (hash ^ base::padded_word_at(command, at)) * kMultiplier;
            hash ^= hash >> 32;
        }
        return static_cast<std::size_t>(hash);
    }
};
using CommandRows =
    std::unordered_map<std::string, std::vector<GrantRow>, CommandHash, std::equal_to<>>;

struct AccessPolicy {
    std::map<std::string, Manifest> manifests;
    // "plugin:<module>|<command>" -> grant rows.
    CommandRows allowed_commands;
    CommandRows denied_commands;
    std::map<std::uint64_t, nlohmann::json> command_scopes;
    // Module name -> scope value for every command of that module.
    std::map<std::string, nlohmann::json> global_scopes;
    bool has_application_manifest = false;

    // The allow rows that admit `command` for this window, web view and origin; none when a
    // matching deny row exists or no allow row matches.
    std::optional<std::vector<const GrantRow*>> resolve(std::string_view command,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const OriginClass& origin) const;
};

// Whether a row's context admits a page of that origin.
bool context_matches(const GrantContext& context, const OriginClass& origin);

// This application's table: the "core" grant to window "main" for local content.
base::Result<AccessPolicy> build_access_policy();

}  // namespace fendrel::bridge
