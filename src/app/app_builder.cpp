/*
 * Prepares the start-up defaults and turns them into a page bridge with its modules registered. A
 * fresh invoke key is drawn first and rendered into the transport script; key and script then
 * travel together in the builder, which the second step consumes to fill the bridge. Both must
 * come from the same builder, since the script carries the key the bridge is given. A failure to
 * draw the key or to register a module is returned to the caller, and no partly built result gets
 * out.
 */
#include "app/app_builder.hpp"

#include <variant>

#include "app/product.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/modules/app_module.hpp"
#include "bridge/modules/event_module.hpp"
#include "bridge/modules/path_module.hpp"
#include "bridge/modules/window_module.hpp"
#include "bridge/script_template.hpp"

namespace fendrel::app {

namespace {

// Hands the responder back inside the result instead of answering, so the caller still holds the
// means to reply.
bridge::HandleResult decline_every_command(bridge::InvokeRequest, bridge::Responder responder,
                                           const bridge::Invocation&) {
    return bridge::Declined{std::move(responder)};
}

// Gives a URL only when the source is set and holds the URL alternative; another kind of source
// gives nullopt, just as a missing one does.
std::optional<base::Url> asset_base(const Settings& settings) {
    const auto& source = settings.build.asset_source;
    if (!source) {
        return std::nullopt;
    }
    if (const auto* url = std::get_if<AssetSourceUrl>(&*source)) {
        return url->url;
    }
    return std::nullopt;
}

}  // namespace

base::Result<AppBuilder> create_app_builder(const bridge::PlatformProfile& platform) {
    base::Result<std::string> key = bridge::generate_invoke_key();
    if (!key) {
        return std::unexpected(key.error());
    }
    AppBuilder builder;
    builder.platform = platform;
    // Has to precede the move on the next line, or the script would be rendered from a moved-from
    // key.
    builder.request_transport = bridge::render_request_transport(*key, platform.os_name);
    builder.invoke_key = std::move(*key);
    builder.command_handler = decline_every_command;
    builder.setup = [] { return base::Result<void>(); };
    return builder;
}

// Takes the builder by value and moves its key, script and handler out. The policy and assets are
// copied from the built-ins into shared objects of the bridge's own.
base::Result<std::shared_ptr<bridge::PageBridge>> build_page_bridge(AppBuilder builder,
                                                                    const BuiltIns& builtins,
                                                                    BridgePlatform platform) {
    const Settings& settings = builtins.settings;
    auto page_bridge = std::make_shared<bridge::PageBridge>(bridge::PageBridgeParts{
        .invoke_key = std::move(builder.invoke_key),
        .request_transport = std::move(builder.request_transport),
        .policy = std::make_shared<const bridge::AccessPolicy>(builtins.access_policy),
        .application_commands = std::move(builder.command_handler),
        .asset_base = asset_base(settings),
        .freeze_prototype = settings.application.security.freeze_object_prototype
                                ? bridge::PrototypeFreeze::on
                                : bridge::PrototypeFreeze::off,
        .assets = std::make_shared<const bridge::EmbeddedAssets>(builtins.assets),
        .windows = platform.windows,
        .platform = builder.platform,
    });

    // Kept in a local as well as in the list, because the same object is handed to the bridge at
    // the end.
    auto events = std::make_shared<bridge::EventModule>(platform.windows);
    const bridge::AppInfo info{
        .name = builtins.package_info.app_name,
        .version = builtins.package_info.version.to_string(),
        .identifier = settings.identifier,
        .bridge_version = std::string(kVersion),
    };
    // The bridge must already exist here, as the channel module is made from its channels.
    std::vector<std::shared_ptr<bridge::Module>> modules{
        std::make_shared<bridge::PathModule>(settings.identifier, platform.paths,
                                             bridge::path_rules_for(builder.platform)),
        events,
        std::make_shared<bridge::WindowModule>(platform.windows, builder.platform.os_name),
        std::make_shared<bridge::WebviewModule>(platform.windows),
        std::make_shared<bridge::AppModule>(info),
        std::make_shared<bridge::CommandlessModule>("resources"),
        std::make_shared<bridge::CommandlessModule>("image"),
        std::make_shared<bridge::CommandlessModule>("menu"),
        std::make_shared<bridge::ChannelModule>(page_bridge->channels()),
    };
    for (auto& module : builder.additional_modules) {
        modules.push_back(std::move(module));
    }
    for (auto& module : modules) {
        if (auto added = page_bridge->add_module(std::move(module)); !added) {
            return std::unexpected(added.error());
        }
    }
    // The loop moved the list's pointer, not this one. The bridge thus gets the very module that
    // was registered, so listeners added through it are the ones found when window events are
    // emitted.
    page_bridge->set_events(std::move(events));
    return page_bridge;
}

}  // namespace fendrel::app
