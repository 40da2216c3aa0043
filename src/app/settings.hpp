#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/file_path.hpp"
#include "base/http.hpp"
#include "base/semver.hpp"
#include "base/url.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/embedded_assets.hpp"
#include "window/image.hpp"
#include "window/window_config.hpp"

namespace fendrel::app {

// A content security policy: the policy text as written, or directives with their sources.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

// Either "do not rewrite" as a flag, or the names of directives left alone.
using SkipAssetCspRewrite = std::variant<bool, std::vector<std::string>>;

// Which local files pages may read through the shell's file scheme.
struct AssetAccess {
    bool enabled = false;
    std::vector<std::string> allowed_paths;
};

// An isolation frame between pages and the page bridge.
struct IsolationFrame {
    base::FilePath folder;
};

struct SecuritySettings {
    std::optional<ContentSecurityPolicy> content_security_policy;
    std::optional<ContentSecurityPolicy> dev_content_security_policy;
    bool freeze_object_prototype = false;
    SkipAssetCspRewrite skip_asset_csp_rewrite = false;
    AssetAccess asset_access;
    std::optional<IsolationFrame> isolation;
    std::vector<std::string> capability_names;
    std::optional<base::HeaderMap> response_headers;
};

// A notification-area icon.
struct TrayIconSettings {
    std::optional<std::string> id;
    base::FilePath icon_path;
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
};

struct ApplicationSettings {
    std::vector<window::WindowConfig> windows;
    SecuritySettings security;
    std::optional<TrayIconSettings> tray_icon;
    bool inject_global_api = false;
    // These two concern other desktop platforms only.
    bool use_private_platform_api = false;
    bool enable_desktop_app_id = false;
};

// Where the shell's own pages come from.
struct AssetSourceUrl {
    base::Url url;
};
struct AssetSourceFolder {
    base::FilePath folder;
};
struct AssetSourceFiles {
    std::vector<base::FilePath> files;
};
using AssetSource = std::variant<AssetSourceUrl, AssetSourceFolder, AssetSourceFiles>;

struct BuildSettings {
    std::optional<AssetSource> asset_source;
    std::optional<base::Url> development_url;
    // Settings of the build tool; nothing at run time reads them.
    std::optional<std::string> runner;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_packaging_command;
    std::vector<std::string> features;
    std::vector<base::FilePath> watched_folders;
};

// How an installer provides the WebView2 runtime.
enum class InstallerSilence { interactive, silent };
struct DownloadBootstrapper {
    InstallerSilence silence = InstallerSilence::silent;
};
struct EmbedBootstrapper {
    InstallerSilence silence = InstallerSilence::silent;
};
struct OfflineInstaller {
    InstallerSilence silence = InstallerSilence::silent;
};
// A runtime folder shipped beside the executable; the only mode start-up acts on.
struct FixedRuntime {
    base::FilePath path;
};
using WebViewInstallMode =
    std::variant<DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime>;

struct FileAssociation {
    std::vector<std::string> extensions;
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// Settings for installers and system packages; the running program reads only the install mode.
struct PackagingSettings {
    bool active = false;
    std::vector<std::string> targets;
    std::vector<std::string> icons;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::optional<std::string> category;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::vector<std::string> resources;
    std::vector<FileAssociation> file_associations;
    std::vector<std::string> external_binaries;
    WebViewInstallMode web_view_install_mode = DownloadBootstrapper{};
};

struct Settings {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    std::optional<std::string> executable_name;
    std::optional<std::string> schema;
    ApplicationSettings application;
    BuildSettings build;
    PackagingSettings packaging;
    // Extension name -> its settings.
    std::map<std::string, nlohmann::json> plugin_settings;
};

struct PackageInfo {
    std::string app_name;
    base::SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct BuiltIns {
    Settings settings;
    PackageInfo package_info;
    std::optional<window::Image> default_window_icon;
    bridge::EmbeddedAssets assets;
    bridge::AccessPolicy access_policy;
};

// Makes the default window icon; on any failure the window simply has no icon.
using IconLoader = std::function<base::Result<window::Image>()>;

// Builds everything the application is assembled from (once per run, on the settings creation
// thread). A failing or empty loader leaves the default window icon absent.
base::Result<BuiltIns> construct_builtins(const IconLoader& load_icon);

// The same with another table of compiled-in pages, for tests and test builds.
base::Result<BuiltIns> construct_builtins(const IconLoader& load_icon,
                                          bridge::EmbeddedAssets assets);

}  // namespace fendrel::app
