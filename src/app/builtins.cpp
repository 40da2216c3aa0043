#include "app/builtins.hpp"

#include <utility>

#include "app/product.hpp"
#include "bridge/access_policy.hpp"

namespace fendrel::app {
namespace {

base::Error construction_error(std::string what, const base::Error& cause) {
    return base::Error("built-in settings: " + std::move(what) + ": " + cause.message());
}

// Pixels that do not fill the stated size would be read past their end when the window icon is
// made; such an image counts as a failed load.
bool is_well_formed(const window::Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() / 4 / image.width == image.height &&
           image.rgba.size() == std::size_t{4} * image.width * image.height;
}

}  // namespace

base::Result<Settings> builtin_settings() {
    // Identity.
    Settings settings;
    settings.product_name = std::string(kProductName);
    settings.version = std::string(kVersion);
    settings.identifier = std::string(kIdentifier);

    // The one window.
    auto main_window = main_window_config();
    if (!main_window) {
        return std::unexpected(main_window.error());
    }
    settings.application.windows.push_back(std::move(*main_window));

    // Everything else keeps its defaults, except the packaging icon list.
    settings.packaging.icons = {"icons/icon.ico", "icons/32x32.png", "icons/128x128.png"};
    return settings;
}

base::Result<PackageInfo> builtin_package_info() {
    auto version = base::SemVer::parse(kVersion);
    if (!version) {
        return std::unexpected(
            construction_error("version " + std::string(kVersion), version.error()));
    }
    return PackageInfo{
        .app_name = std::string(kProductName),
        .version = std::move(*version),
        .authors = "",
        .description = std::string(kDescription),
        .package_name = std::string(kPackageName),
    };
}

base::Result<BuiltIns> construct_builtins(const IconLoader& load_icon) {
    return construct_builtins(load_icon, bridge::EmbeddedAssets{});
}

base::Result<BuiltIns> construct_builtins(const IconLoader& load_icon,
                                          bridge::EmbeddedAssets assets) {
    // The settings record.
    auto settings = builtin_settings();
    if (!settings) {
        return std::unexpected(settings.error());
    }

    // The default window icon; without one the window simply has none.
    std::optional<window::Image> icon;
    if (load_icon) {
        if (auto loaded = load_icon(); loaded && is_well_formed(*loaded)) {
            icon = std::move(*loaded);
        }
    }

    // Package information.
    auto package_info = builtin_package_info();
    if (!package_info) {
        return std::unexpected(package_info.error());
    }

    // The access policy table.
    auto policy = bridge::build_access_policy();
    if (!policy) {
        return std::unexpected(construction_error("access policy", policy.error()));
    }

    // Everything, with the compiled-in pages.
    return BuiltIns{
        .settings = std::move(*settings),
        .package_info = std::move(*package_info),
        .default_window_icon = std::move(icon),
        .assets = std::move(assets),
        .access_policy = std::move(*policy),
    };
}

}  // namespace fendrel::app
