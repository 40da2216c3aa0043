/*
 * Checks an access policy table from two sides. One fixture builds the real table afresh for each
 * of its tests and compares the grants, manifests and default sets with lists written out by hand,
 * so a change in the catalogue alone cannot go unnoticed. The other fixture fills a tiny table
 * with remote rows, webview patterns and denials, which the real table lacks, and asks resolve()
 * which rows apply. A lookup goes from the command key to its rows, then filters them by origin
 * and by window or webview label. It hands back pointers into the table, so the policy has to stay
 * alive and unchanged while a result is in use.
 */
#include "bridge/access_policy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "bridge/command_catalogue.hpp"

namespace fendrel::bridge {
namespace {

class BuiltPolicy : public ::testing::Test {
  protected:
    void SetUp() override {
        auto built = build_access_policy();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // inspect a default-constructed policy. The message is evaluated only on failure, when
        // there is an error to read.
        ASSERT_TRUE(built.has_value()) << built.error().message();
        policy_ = std::move(*built);
    }
    const AccessPolicy& policy() const { return policy_; }

  private:
    AccessPolicy policy_;
};

// ASSERT macros need a function that returns void, so a bad address is recorded with EXPECT and a
// default Url is returned. The test then carries on but is already marked as failed.
base::Url url(std::string_view text) {
    auto parsed = base::Url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : base::Url();
}

// Remote classifications of addresses that live as long as the test, as a request's do.
class RemotePages {
  public:
    OriginClass operator()(std::string_view text) {
        // The origin is made from the stored element, not from the temporary that url() returns,
        // which is gone once this statement ends. Appending to a deque leaves references to
        // earlier elements valid, so one RemotePages can serve several origins in a test. Declare
        // it before the origins it produces.
        pages_.push_back(url(text));
        return RemoteOrigin{pages_.back()};
    }

  private:
    std::deque<base::Url> pages_;  // never moves what it holds
};

std::size_t granted_in(const AccessPolicy& policy, std::string_view module) {
    // The closing bar makes the module name match as a whole: "plugin:app|" counts the commands of
    // "app" but would not count those of a module whose name merely begins with "app".
    const std::string prefix = "plugin:" + std::string(module) + "|";
    return static_cast<std::size_t>(
        std::count_if(policy.allowed_commands.begin(), policy.allowed_commands.end(),
                      [&](const auto& entry) { return entry.first.starts_with(prefix); }));
}

TEST_F(BuiltPolicy, GrantsNinetyTwoModuleCommands) {
    EXPECT_EQ(policy().allowed_commands.size(), 92u);
    for (const auto& [command, rows] : policy().allowed_commands) {
        EXPECT_TRUE(command.starts_with("plugin:")) << command;
        EXPECT_NE(command.find('|'), std::string::npos) << command;
    }
    struct Case {
        const char* module;
        std::size_t granted;
    };
    // The counts add up to the total checked above: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28 = 92.
    // That leaves no room for a granted command from a tenth module. When a grant is added or
    // removed, both the row here and the total have to change.
    const Case cases[] = {{"app", 8},   {"event", 4},   {"image", 5},
                          {"menu", 22}, {"path", 8},    {"resources", 1},
                          {"tray", 12}, {"webview", 4}, {"window", 28}};
    for (const Case& c : cases) {
        EXPECT_EQ(granted_in(policy(), c.module), c.granted) << c.module;
    }
    // With no denials in the table, a refused command in the tests below is refused because it has
    // no allow row, not because a denial overrides one.
    EXPECT_TRUE(policy().denied_commands.empty());
    EXPECT_TRUE(policy().command_scopes.empty());
    EXPECT_TRUE(policy().global_scopes.empty());
    EXPECT_FALSE(policy().has_application_manifest);
}

// The whole grant, written out: each module's granted commands in its default set's order, and
// every command of the module that stays refused. Swapping one granted command for another must
// fail here, whatever the catalogue says.
struct ModuleGrant {
    std::string_view module;
    // Order matters here, because the list is turned into permission names and compared element by
    // element with the manifest's default set.
    std::vector<std::string_view> granted;
    // Order does not matter here, since each entry is looked up on its own. An empty list means
    // that the module grants all its commands; the manifest sizes in HasTheTenManifests back this
    // up, as "menu" has 44 permissions for its 22 granted commands.
    std::vector<std::string_view> refused;
};

const std::vector<ModuleGrant>& pinned_grants() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The string views point at literals, which live as long.
    static const std::vector<ModuleGrant> grants = {
        {"app",
         {"version", "name", "sorel_version", "identifier", "bundle_type", "register_listener",
          "remove_listener", "supports_multiple_windows"},
         {"app_hide", "app_show", "default_window_icon", "exit", "fetch_data_store_identifiers",
          "remove_data_store", "set_app_theme", "set_dock_visibility"}},
        {"event", {"listen", "unlisten", "emit", "emit_to"}, {}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
        {"menu",
         {"new",
          "append",
          "prepend",
          "insert",
          "remove",
          "remove_at",
          "items",
          "get",
          "popup",
          "create_default",
          "set_as_app_menu",
          "set_as_window_menu",
          "text",
          "set_text",
          "is_enabled",
          "set_enabled",
          "set_accelerator",
          "set_as_windows_menu_for_nsapp",
          "set_as_help_menu_for_nsapp",
          "is_checked",
          "set_checked",
          "set_icon"},
         {}},
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
          "is_absolute"},
         {}},
        {"resources", {"close"}, {}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
          "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
          "set_show_menu_on_left_click"},
         {}},
        {"webview",
         {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
         {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
          "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
          "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
          "webview_hide", "webview_show"}},
        {"window",
         {"get_all_windows",    "scale_factor",
          "inner_position",     "outer_position",
          "inner_size",         "outer_size",
          "is_fullscreen",      "is_minimized",
          "is_maximized",       "is_focused",
          "is_decorated",       "is_resizable",
          "is_maximizable",     "is_minimizable",
          "is_closable",        "is_visible",
          "is_enabled",         "title",
          "current_monitor",    "primary_monitor",
          "monitor_from_point", "available_monitors",
          "cursor_position",    "theme",
          "is_always_on_top",   "activity_name",
          "scene_identifier",   "internal_toggle_maximize"},
         {"center",
          "close",
          "create",
          "destroy",
          "hide",
          "maximize",
          "minimize",
          "request_user_attention",
          "set_always_on_bottom",
          "set_always_on_top",
          "set_background_color",
          "set_badge_count",
          "set_badge_label",
          "set_closable",
          "set_content_protected",
          "set_cursor_grab",
          "set_cursor_icon",
          "set_cursor_position",
          "set_cursor_visible",
          "set_decorations",
          "set_effects",
          "set_enabled",
          "set_focus",
          "set_focusable",
          "set_fullscreen",
          "set_fullscreen_on_monitor",
          "set_icon",
          "set_ignore_cursor_events",
          "set_max_size",
          "set_maximizable",
          "set_min_size",
          "set_minimizable",
          "set_overlay_icon",
          "set_position",
          "set_progress_bar",
          "set_resizable",
          "set_shadow",
          "set_simple_fullscreen",
          "set_size",
          "set_size_constraints",
          "set_skip_taskbar",
          "set_theme",
          "set_title",
          "set_title_bar_style",
          "set_visible_on_all_workspaces",
          "show",
          "start_dragging",
          "start_resize_dragging",
          "toggle_maximize",
          "unmaximize",
          "unminimize"}},
    };
    return grants;
}

// Commands are spelled with underscores and permissions with hyphens, so "allow-" and
// "is_always_on_top" give "allow-is-always-on-top". The prefix is copied unchanged and has to
// bring its own hyphen.
std::string permission_of(std::string_view prefix, std::string_view command) {
    std::string name(prefix);
    for (char c : command) {
        name += c == '_' ? '-' : c;
    }
    return name;
}

// Works in both directions. The loop proves that each pinned command resolves and each refused one
// does not, while the set comparison at the end catches a grant that appears in neither list.
TEST_F(BuiltPolicy, GrantsExactlyThePinnedCommands) {
    std::set<std::string> expected_keys;
    for (const ModuleGrant& grant : pinned_grants()) {
        // Adds the module name to any failure reported in this round of the loop, including those
        // whose own message does not say which module they concern.
        SCOPED_TRACE(grant.module);
        const std::string prefix = "plugin:" + std::string(grant.module) + "|";
        std::vector<std::string> default_set;
        for (std::string_view command : grant.granted) {
            const std::string key = prefix + std::string(command);
            expected_keys.insert(key);
            EXPECT_TRUE(policy().resolve(key, "main", "main", LocalOrigin{})) << key;
            default_set.push_back(permission_of("allow-", command));
        }
        const std::string manifest_name = "core:" + std::string(grant.module);
        // Fatal, because at() on the next lines would throw for a missing manifest, and the
        // default set is dereferenced further down.
        ASSERT_TRUE(policy().manifests.contains(manifest_name));
        const Manifest& manifest = policy().manifests.at(manifest_name);
        ASSERT_TRUE(manifest.default_set);
        EXPECT_EQ(manifest.default_set->permissions, default_set);

        for (std::string_view command : grant.refused) {
            const std::string key = prefix + std::string(command);
            // Looks at the table and at the lookup separately: the key must have no entry at all,
            // and resolve() must agree for the label and origin that the granted commands pass
            // with.
            EXPECT_FALSE(policy().allowed_commands.contains(key)) << key;
            EXPECT_FALSE(policy().resolve(key, "main", "main", LocalOrigin{})) << key;
            // Refused, yet known to the module's manifest.
            EXPECT_TRUE(manifest.permissions.contains(permission_of("allow-", command))) << key;
            EXPECT_TRUE(manifest.permissions.contains(permission_of("deny-", command))) << key;
        }
    }
    // Only the keys are compared, as sets, so the order in which the table is walked has no effect
    // on the result.
    std::set<std::string> actual_keys;
    for (const auto& [command, rows] : policy().allowed_commands) {
        actual_keys.insert(command);
    }
    EXPECT_EQ(actual_keys, expected_keys);
}

TEST_F(BuiltPolicy, EveryGrantIsForLocalContentInWindowMain) {
    for (const auto& [command, rows] : policy().allowed_commands) {
        ASSERT_EQ(rows.size(), 1u) << command;
        const GrantRow& row = rows.front();
        EXPECT_TRUE(std::holds_alternative<LocalContext>(row.context)) << command;
        ASSERT_EQ(row.window_patterns.size(), 1u) << command;
        EXPECT_EQ(row.window_patterns.front().source(), "main");
        // Without webview patterns the window label alone decides. An empty list does not match
        // every webview by itself: in OnlyTheLabelMainMatches, window "other" with webview "main"
        // is refused.
        EXPECT_TRUE(row.webview_patterns.empty()) << command;
        EXPECT_FALSE(row.scope_id) << command;
    }
    // The loop above would pass on an empty table, so one known key is required to be there.
    EXPECT_TRUE(policy().allowed_commands.contains("plugin:window|title"));
}

TEST_F(BuiltPolicy, WhatIsGrantedAndWhatIsNot) {
    struct Case {
        const char* command;
        bool granted;
    };
    // The later refused cases are near misses of granted keys: no module prefix, a trailing space,
    // a capital letter, a missing command or a missing bar. They pin the lookup to an exact,
    // case-sensitive match of the whole key, with no trimming and no match on part of a key.
    const Case cases[] = {
        {"plugin:window|title", true},
        {"plugin:window|internal_toggle_maximize", true},
        {"plugin:window|is_always_on_top", true},
        {"plugin:webview|internal_toggle_devtools", true},
        {"plugin:app|sorel_version", true},
        {"plugin:menu|set_as_help_menu_for_nsapp", true},
        {"plugin:tray|new", true},
        {"plugin:resources|close", true},
        {"plugin:event|emit_to", true},
        {"plugin:path|resolve_directory", true},
        {"plugin:image|from_path", true},
        {"plugin:window|set_title", false},
        {"plugin:window|start_dragging", false},
        {"plugin:window|toggle_maximize", false},
        {"plugin:window|create", false},
        {"plugin:webview|create_webview_window", false},
        {"plugin:app|exit", false},
        {"plugin:app|default_window_icon", false},
        {"title", false},
        {"window|title", false},
        {"plugin:window|title ", false},
        {"plugin:Window|title", false},
        {"plugin:window|", false},
        {"plugin:window", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The table and resolve() must give the same answer. The label and the origin are ones
        // that the grants accept, so the command text is the only thing that varies between cases.
        EXPECT_EQ(policy().allowed_commands.contains(c.command), c.granted) << c.command;
        EXPECT_EQ(policy().resolve(c.command, "main", "main", LocalOrigin{}).has_value(), c.granted)
            << c.command;
    }
}

TEST_F(BuiltPolicy, HasTheTenManifests) {
    struct Case {
        const char* manifest;
        std::size_t permissions;
    };
    // Each command contributes two permissions, one to allow it and one to deny it. For
    // "core:window" that is 28 granted plus 51 refused commands, 79 in all, hence 158. A new
    // command therefore raises its module's number by two even when it is not granted. "core" has
    // no commands of its own.
    const Case cases[] = {
        {"core:window", 158},  {"core:app", 32},  {"core:webview", 36}, {"core:menu", 44},
        {"core:tray", 24},     {"core:path", 16}, {"core:image", 10},   {"core:event", 8},
        {"core:resources", 2}, {"core", 0},
    };
    // Together with the lookup of each name below, an equal count rules out any further manifest.
    EXPECT_EQ(policy().manifests.size(), std::size(cases));
    for (const Case& c : cases) {
        auto it = policy().manifests.find(c.manifest);
        ASSERT_NE(it, policy().manifests.end()) << c.manifest;
        EXPECT_EQ(it->second.permissions.size(), c.permissions) << c.manifest;
        EXPECT_TRUE(it->second.permission_sets.empty()) << c.manifest;
        ASSERT_TRUE(it->second.default_set) << c.manifest;
        EXPECT_EQ(it->second.default_set->identifier, "default");
        EXPECT_TRUE(it->second.default_set->description.empty());
    }
    // The default set of "core" names other manifests' default sets instead of single permissions.
    // The comparison is between vectors, so the order is pinned too.
    EXPECT_EQ(policy().manifests.at("core").default_set->permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST_F(BuiltPolicy, PermissionsAllowOrDenyOneCommandEach) {
    const Manifest& window = policy().manifests.at("core:window");
    const Permission& allow = window.permissions.at("allow-is-always-on-top");
    EXPECT_EQ(allow.identifier, "allow-is-always-on-top");
    // The permission's name has hyphens, but the command it carries keeps its underscores, because
    // that is the spelling used in the table's keys.
    EXPECT_EQ(allow.allow, std::vector<std::string>{"is_always_on_top"});
    EXPECT_TRUE(allow.deny.empty());
    EXPECT_FALSE(allow.description);
    EXPECT_FALSE(allow.scope_allow);
    const Permission& deny = window.permissions.at("deny-is-always-on-top");
    EXPECT_TRUE(deny.allow.empty());
    EXPECT_EQ(deny.deny, std::vector<std::string>{"is_always_on_top"});
    // Not granted, yet present in the catalogue.
    EXPECT_TRUE(window.permissions.contains("allow-start-dragging"));
    EXPECT_TRUE(window.permissions.contains("deny-set-visible-on-all-workspaces"));

    for (const auto& [name, manifest] : policy().manifests) {
        for (const auto& [permission_name, permission] : manifest.permissions) {
            EXPECT_EQ(permission_name.find('_'), std::string::npos) << permission_name;
            // A sum of one means that a permission either allows one command or denies one, but
            // never does both and is never empty.
            EXPECT_EQ(permission.allow.size() + permission.deny.size(), 1u) << permission_name;
        }
    }
}

TEST_F(BuiltPolicy, DefaultSetsListTheGrantedCommandsInOrder) {
    EXPECT_EQ(policy().manifests.at("core:app").default_set->permissions,
              (std::vector<std::string>{"allow-version", "allow-name", "allow-sorel-version",
                                        "allow-identifier", "allow-bundle-type",
                                        "allow-register-listener", "allow-remove-listener",
                                        "allow-supports-multiple-windows"}));
    EXPECT_EQ(policy().manifests.at("core:webview").default_set->permissions,
              (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                        "allow-webview-size", "allow-internal-toggle-devtools"}));
    const auto& window = policy().manifests.at("core:window").default_set->permissions;
    // Fatal, so that the indexed access below stays in range. Index 17 counts from zero and is the
    // eighteenth name in the list.
    ASSERT_EQ(window.size(), 28u);
    EXPECT_EQ(window.front(), "allow-get-all-windows");
    EXPECT_EQ(window[17], "allow-title");
    EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");

    // The default sets and the grants say the same thing.
    std::size_t listed = 0;
    // Follows each default permission from its name through the manifest to the command it allows,
    // and from there to the key in the table. The helpers of the catalogue build the names here,
    // unlike in GrantsExactlyThePinnedCommands, which spells them itself.
    for (const CatalogueModule& module : command_catalogue()) {
        const Manifest& manifest = policy().manifests.at(module_manifest_name(module.name));
        for (const std::string& permission : manifest.default_set->permissions) {
            // Has to come before the at() calls. A name that stood for a denying permission would
            // still fail the test, since at(0) throws on its empty allow list.
            ASSERT_TRUE(manifest.permissions.contains(permission)) << permission;
            const std::string& command = manifest.permissions.at(permission).allow.at(0);
            EXPECT_TRUE(policy().allowed_commands.contains(module_command(module.name, command)))
                << command;
            ++listed;
        }
    }
    // The loop shows that each listed permission has a grant; the equal count shows the reverse,
    // that no grant lacks a listing, as long as no permission is listed twice.
    EXPECT_EQ(listed, policy().allowed_commands.size());
}

TEST_F(BuiltPolicy, OnlyTheLabelMainMatches) {
    struct Case {
        const char* window;
        const char* webview;
        bool allowed;
    };
    // The label must equal "main" in full and in case: a prefix, a longer name or an added space
    // is refused. The webview label changes nothing, even when it is empty. In the last case "*"
    // is an ordinary label, since only the patterns stored in a row act as wildcards.
    const Case cases[] = {
        {"main", "main", true},    {"main", "other", true},   {"main", "", true},
        {"other", "main", false},  {"mainx", "mainx", false}, {"Main", "Main", false},
        {"", "", false},           {"mai", "mai", false},     {"main ", "main ", false},
        {"xmain", "xmain", false}, {"*", "*", false},
    };
    for (const Case& c : cases) {
        auto rows = policy().resolve("plugin:window|title", c.window, c.webview, LocalOrigin{});
        EXPECT_EQ(rows.has_value(), c.allowed) << c.window << " / " << c.webview;
        if (rows) {
            ASSERT_EQ(rows->size(), 1u);
            // Compares addresses, not contents: the lookup has to return the table's own row and
            // not a copy of it.
            EXPECT_EQ(rows->front(), &policy().allowed_commands.at("plugin:window|title").front());
        }
    }
}

TEST_F(BuiltPolicy, RemotePagesNeverResolve) {
    const base::Url pages[] = {url("https://app.fendrel.org/login"),
                               url("http://sorel.localhost/index.html"),
                               url("https://example.com/")};
    for (const base::Url& page : pages) {
        for (const auto& [command, rows] : policy().allowed_commands) {
            // Window and webview are both "main", which local content passes with, so the origin
            // is the only possible reason for a refusal.
            EXPECT_FALSE(policy().resolve(command, "main", "main", RemoteOrigin{page}))
                << command << " from " << page.href();
        }
    }
}

// A small table of its own, for the parts the built table does not exercise.
class HandBuiltPolicy : public ::testing::Test {
  protected:
    static base::Glob glob(std::string_view pattern) {
        auto compiled = base::Glob::compile(pattern);
        EXPECT_TRUE(compiled.has_value()) << pattern;
        return std::move(*compiled);
    }
    static RemoteContext remote(std::string_view pattern) {
        auto compiled = base::UrlPattern::compile(pattern);
        EXPECT_TRUE(compiled.has_value()) << pattern;
        return RemoteContext{std::string(pattern), std::move(*compiled)};
    }

    void SetUp() override {
        // The tests name these rows by index, so their order is part of the fixture. Row 0 is
        // local content in window "main", row 1 is remote pages under example.com in any window,
        // with scope id 7, and row 2 is local content in a webview whose label starts with "side".
        auto& allowed = policy.allowed_commands["cmd"];
        allowed.push_back(GrantRow{LocalContext{}, {glob("main")}, {}, std::nullopt});
        allowed.push_back(
            GrantRow{remote("https://*.example.com/*"), {glob("*")}, {}, std::uint64_t{7}});
        allowed.push_back(GrantRow{LocalContext{}, {}, {glob("side*")}, std::nullopt});
        // Its window pattern matches no label: denials do not look at labels.
        policy.denied_commands["cmd"].push_back(
            GrantRow{remote("https://evil.example.com/*"), {glob("nothing")}, {}, std::nullopt});

        // The allow row accepts any window, so if a local lookup of this command fails, only the
        // denial can be the cause.
        policy.allowed_commands["local-denied"].push_back(
            GrantRow{LocalContext{}, {glob("*")}, {}, std::nullopt});
        policy.denied_commands["local-denied"].push_back(
            GrantRow{LocalContext{}, {}, {}, std::nullopt});

        // This command has no entry among the allowed ones, which covers a lookup that finds
        // denial rows but no grants.
        policy.denied_commands["deny-only"].push_back(
            GrantRow{remote("https://example.org/*"), {glob("*")}, {}, std::nullopt});
    }

    // Turns a lookup into row numbers that a test can compare directly. No result becomes an empty
    // list.
    std::vector<std::size_t> resolved(std::string_view command, std::string_view window,
                                      std::string_view webview, const OriginClass& origin) {
        std::vector<std::size_t> indices;
        auto rows = policy.resolve(command, window, webview, origin);
        if (!rows) {
            return indices;
        }
        // Both no result and an empty result would come out as an empty list, so this check is
        // what tells them apart: resolve() must return none when no row applies.
        EXPECT_FALSE(rows->empty()) << "an empty result must be none";
        const auto& all = policy.allowed_commands.at(std::string(command));
        for (const GrantRow* row : *rows) {
            // Subtracting the start of the vector gives the row's index, so a pointer to the third
            // row yields 2. This is valid only because resolve() points into this same vector.
            indices.push_back(static_cast<std::size_t>(row - all.data()));
        }
        return indices;
    }

    AccessPolicy policy;
};

TEST_F(HandBuiltPolicy, LookupByContextAndLabels) {
    using Rows = std::vector<std::size_t>;
    const OriginClass local = LocalOrigin{};
    EXPECT_EQ(resolved("cmd", "main", "main", local), Rows{0});
    EXPECT_EQ(resolved("cmd", "other", "sidebar", local), Rows{2});
    // One matching label is enough. Row 0 matches by its window and row 2 by its webview, and both
    // come back in table order.
    EXPECT_EQ(resolved("cmd", "main", "side1", local), (Rows{0, 2}));
    EXPECT_EQ(resolved("cmd", "other", "other", local), Rows{});

    RemotePages remote_page;
    const OriginClass allowed_remote = remote_page("https://a.example.com/page");
    EXPECT_EQ(resolved("cmd", "any", "", allowed_remote), Rows{1});
    EXPECT_EQ(policy.resolve("cmd", "any", "", allowed_remote)->front()->scope_id, 7u);
    // A remote page matches no local row, even in window "main".
    EXPECT_EQ(resolved("cmd", "main", "side1", allowed_remote), Rows{1});
    // Neither address falls under the denial for "cmd", so these come out empty for want of a
    // matching row. The first has another host, the second has the right host but http where the
    // pattern asks for https.
    EXPECT_EQ(resolved("cmd", "main", "main", remote_page("https://example.org/")), Rows{});
    EXPECT_EQ(resolved("cmd", "main", "main", remote_page("http://a.example.com/page")), Rows{});
}

TEST_F(HandBuiltPolicy, DenialsComeFirst) {
    RemotePages remote_page;
    // Allowed by row 1, but denied for this origin whatever the labels.
    EXPECT_FALSE(policy.resolve("cmd", "main", "main", remote_page("https://evil.example.com/x")));
    // The denial is remote only: local pages keep their grants.
    EXPECT_TRUE(policy.resolve("cmd", "main", "main", LocalOrigin{}));
    // The denial row has no patterns at all and still beats an allow row that accepts any window.
    EXPECT_FALSE(policy.resolve("local-denied", "main", "main", LocalOrigin{}));
    // A denial without any allow rows, and one that does not match, both end in none.
    EXPECT_FALSE(policy.resolve("deny-only", "main", "main", LocalOrigin{}));
    EXPECT_FALSE(policy.resolve("deny-only", "main", "main", remote_page("https://example.org/a")));
}

// Calls context_matches directly, without a table or labels, and tries both kinds of context
// against both kinds of origin.
TEST(ContextMatching, LocalMatchesLocalRemoteMatchesByPattern) {
    RemotePages remote_page;
    auto pattern = base::UrlPattern::compile("https://records.example/*");
    // Fatal, because the pattern is dereferenced on the next line.
    ASSERT_TRUE(pattern.has_value());
    const GrantContext remote = RemoteContext{"https://records.example/*", *pattern};
    const GrantContext local = LocalContext{};
    EXPECT_TRUE(context_matches(local, LocalOrigin{}));
    EXPECT_FALSE(context_matches(local, remote_page("https://records.example/a")));
    EXPECT_FALSE(context_matches(remote, LocalOrigin{}));
    EXPECT_TRUE(context_matches(remote, remote_page("https://records.example/a")));
    // The host has to match to its end: "records.example.net" begins with the pattern's host but
    // is a different one.
    EXPECT_FALSE(context_matches(remote, remote_page("https://records.example.net/a")));
}

}  // namespace
}  // namespace fendrel::bridge
