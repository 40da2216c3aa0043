/*
 * Pins the values that construct_builtins puts together: settings, package information, window
 * icon, page table and access policy. Most tests take a fresh result from construct, which expects
 * success; the icon and page tests also call construct_builtins themselves to pass in a loader or
 * assets. The expected values are written out here, so a deliberate change to a built-in value has
 * to be made in both places.
 */
#include "app/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/product.hpp"

namespace fendrel::app {
namespace {

// Unwraps a result that is expected to succeed. On failure it records the error and returns an
// empty BuiltIns, so the calling test goes on; a fatal assertion is not possible in a function
// that returns a value.
BuiltIns construct(const IconLoader& loader = {}) {
    auto built = construct_builtins(loader);
    EXPECT_TRUE(built.has_value()) << built.error().message();
    return built ? std::move(*built) : BuiltIns{};
}

TEST(BuiltInSettings, HaveExactlyTheMainWindow) {
    const BuiltIns built = construct();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(built.settings.application.windows.size(), 1u);
    const window::WindowConfig& main = built.settings.application.windows.front();

    EXPECT_EQ(main.label, "main");
    EXPECT_TRUE(main.create);
    EXPECT_EQ(main.title, "Fendrel");
    EXPECT_EQ(main.width, 1280.0);
    EXPECT_EQ(main.height, 800.0);
    EXPECT_EQ(main.min_width, 1024.0);
    EXPECT_EQ(main.min_height, 640.0);
    // No upper limit is set, so the window can grow to fill a large screen.
    EXPECT_FALSE(main.max_width);
    EXPECT_FALSE(main.max_height);
    EXPECT_TRUE(main.center);
    EXPECT_TRUE(main.maximized);
    EXPECT_TRUE(main.decorations);
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.visible);

    // Fatal, because std::get throws when the variant holds another kind of address.
    ASSERT_TRUE(std::holds_alternative<window::ExternalUrl>(main.url));
    const base::Url& url = std::get<window::ExternalUrl>(main.url).url;
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.pathname(), "/login");
    // The address itself is the build's (a test build may point at a local server).
    EXPECT_EQ(url.href(), start_url());
}

TEST(BuiltInSettings, TheMainWindowDiffersFromTheDefaultsOnlyWhereItSaysSo) {
    window::WindowConfig main = construct().settings.application.windows.at(0);
    const window::WindowConfig defaults;
    // The eight fields the main window sets itself are put back to their defaults, and whatever
    // still differs fails the comparison. A further field set for the main window therefore needs
    // its own line here, besides a check in the test above. This does not show that the eight
    // differ from the defaults.
    main.url = defaults.url;
    main.title = defaults.title;
    main.width = defaults.width;
    main.height = defaults.height;
    main.min_width = defaults.min_width;
    main.min_height = defaults.min_height;
    main.center = defaults.center;
    main.maximized = defaults.maximized;
    EXPECT_EQ(main, defaults);
}

TEST(BuiltInSettings, IdentityAndSections) {
    const Settings settings = construct().settings;
    EXPECT_EQ(settings.product_name, "Fendrel");
    EXPECT_EQ(settings.version, "1.1.0");
    EXPECT_EQ(settings.identifier, "com.fendrel.desktop");
    EXPECT_FALSE(settings.executable_name);
    EXPECT_FALSE(settings.schema);

    const ApplicationSettings& app = settings.application;
    EXPECT_FALSE(app.tray_icon);
    EXPECT_FALSE(app.inject_global_api);
    EXPECT_FALSE(app.use_private_platform_api);
    EXPECT_FALSE(app.enable_desktop_app_id);

    const SecuritySettings& security = app.security;
    EXPECT_FALSE(security.content_security_policy);
    EXPECT_FALSE(security.dev_content_security_policy);
    EXPECT_FALSE(security.freeze_object_prototype);
    EXPECT_EQ(security.skip_asset_csp_rewrite, SkipAssetCspRewrite{false});
    EXPECT_FALSE(security.asset_access.enabled);
    EXPECT_TRUE(security.asset_access.allowed_paths.empty());
    EXPECT_FALSE(security.isolation);
    EXPECT_TRUE(security.capability_names.empty());
    EXPECT_FALSE(security.response_headers);

    EXPECT_FALSE(settings.build.asset_source);
    EXPECT_FALSE(settings.build.development_url);
    EXPECT_FALSE(settings.build.runner);
    EXPECT_TRUE(settings.build.features.empty());

    EXPECT_EQ(settings.packaging.icons,
              (std::vector<std::string>{"icons/icon.ico", "icons/32x32.png", "icons/128x128.png"}));
    // get_if gives null when the variant holds another install mode, hence the fatal check before
    // silence is read.
    const auto* mode = std::get_if<DownloadBootstrapper>(&settings.packaging.web_view_install_mode);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->silence, InstallerSilence::silent);
    EXPECT_FALSE(settings.packaging.publisher);
    EXPECT_FALSE(settings.packaging.license);
    EXPECT_TRUE(settings.packaging.file_associations.empty());
    EXPECT_TRUE(settings.packaging.external_binaries.empty());

    EXPECT_TRUE(settings.plugin_settings.empty());
}

TEST(BuiltInSettings, PackageInformation) {
    const PackageInfo info = construct().package_info;
    EXPECT_EQ(info.app_name, "Fendrel");
    EXPECT_EQ(info.package_name, "fendrel-desktop");
    EXPECT_TRUE(info.authors.empty());

    auto expected = base::SemVer::parse("1.1.0");
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(info.version, *expected);
    // SemVer precedence leaves build metadata out, so equal precedence alone would not show that
    // build is empty; that is checked separately below.
    EXPECT_EQ(base::compare_precedence(info.version, *expected), std::strong_ordering::equal);
    EXPECT_EQ(info.version.major, 1u);
    EXPECT_EQ(info.version.minor, 1u);
    EXPECT_EQ(info.version.patch, 0u);
    EXPECT_TRUE(info.version.pre_release.empty());
    EXPECT_TRUE(info.version.build.empty());

    // The size counts bytes, not characters: the dash takes three bytes in UTF-8, so the prefix
    // checked next is 7 + 1 + 3 + 1 = 12 bytes and 46 remain for the text after it.
    EXPECT_EQ(info.description.size(), 58u);
    EXPECT_TRUE(info.description.starts_with("Fendrel \xE2\x80\x94 ")) << info.description;
    EXPECT_GT(info.description.size(), std::string_view("Fendrel \xE2\x80\x94 ").size());
}

window::Image two_by_two() {
    window::Image image;
    image.width = 2;
    image.height = 2;
    // 2 * 2 pixels of four bytes make 16. The values 0 to 15 all differ, so a swapped or shifted
    // byte shows when the pixels are compared.
    for (std::uint8_t i = 0; i < 16; ++i) {
        image.rgba.push_back(i);
    }
    return image;
}

// An icon is kept only when the loader succeeds and its pixels fit the stated size. A missing,
// failing or inconsistent one leaves the icon absent, while construction still succeeds and the
// main window stays.
TEST(BuiltInSettings, TheIconIsTheLoadersOrAbsent) {
    struct Case {
        const char* what;
        IconLoader loader;
        bool has_icon;
    };
    const Case cases[] = {
        {"no loader", IconLoader{}, false},
        {"failing loader",
         [] {
             return base::Result<window::Image>(
                 std::unexpected(base::Error("monochrome icons are not supported")));
         },
         false},
        {"working loader", [] { return base::Result<window::Image>(two_by_two()); }, true},
        {"pixels short of the size",
         [] {
             window::Image image = two_by_two();
             // Leaves 15 bytes where a 2 x 2 image needs 16.
             image.rgba.pop_back();
             return base::Result<window::Image>(image);
         },
         false},
        {"pixels beyond the size",
         [] {
             window::Image image = two_by_two();
             // 20 bytes are five whole pixels, so a check for a multiple of four would let this
             // through; the size has to match width * height * 4.
             image.rgba.resize(20);
             return base::Result<window::Image>(image);
         },
         false},
        {"no pixels", [] { return base::Result<window::Image>(window::Image{}); }, false},
    };
    for (const Case& c : cases) {
        auto built = construct_builtins(c.loader);
        ASSERT_TRUE(built.has_value()) << c.what << ": " << built.error().message();
        EXPECT_EQ(built->default_window_icon.has_value(), c.has_icon) << c.what;
        EXPECT_EQ(built->settings.application.windows.size(), 1u) << c.what;
    }
    // The table shows just whether an icon is there; this build shows that the loader's pixels and
    // width arrive unchanged.
    auto built = construct_builtins([] { return base::Result<window::Image>(two_by_two()); });
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->default_window_icon->rgba, two_by_two().rgba);
    EXPECT_EQ(built->default_window_icon->width, 2u);
}

TEST(BuiltInSettings, ThePageTableIsEmptyUnlessATestBuildGivesOne) {
    EXPECT_TRUE(construct().assets.files.empty());
    EXPECT_EQ(construct().assets.find("index.html"), nullptr);

    bridge::EmbeddedAssets assets;
    // One path is added with a leading slash and one without, and each is then looked up in the
    // opposite form, so the slash must not matter on either side.
    assets.add("/index.html", {{'<', 'p', '>'}, "text/html"});
    assets.add("app.js", {{'1'}, "text/javascript"});
    auto built = construct_builtins({}, std::move(assets));
    ASSERT_TRUE(built.has_value());
    for (const char* path : {"index.html", "/index.html"}) {
        const bridge::EmbeddedAssets::Asset* page = built->assets.find(path);
        ASSERT_NE(page, nullptr) << path;
        EXPECT_EQ(page->media_type, "text/html");
        // The three bytes are the characters of "<p>".
        EXPECT_EQ(page->content.size(), 3u);
    }
    ASSERT_NE(built->assets.find("/app.js"), nullptr);
    EXPECT_EQ(built->assets.find("app.js")->media_type, "text/javascript");
    // A lookup needs the whole name: "index" does not find index.html.
    EXPECT_EQ(built->assets.find("index"), nullptr);
    EXPECT_EQ(built->assets.find(""), nullptr);
}

TEST(BuiltInSettings, CarryTheAccessPolicy) {
    const BuiltIns built = construct();
    // These totals change whenever a command or a manifest is added or removed, so they make such
    // a change to the policy a deliberate one. They do not tell which commands are allowed.
    EXPECT_EQ(built.access_policy.allowed_commands.size(), 92u);
    EXPECT_EQ(built.access_policy.manifests.size(), 10u);
}

}  // namespace
}  // namespace fendrel::app
