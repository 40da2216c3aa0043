#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/url.hpp"
#include "bridge/channel.hpp"
#include "bridge/content_scheme.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/embedded_assets.hpp"
#include "bridge/message_handler.hpp"
#include "bridge/module_registry.hpp"
#include "bridge/origin.hpp"
#include "bridge/platform_profile.hpp"
#include "bridge/scheme_handler.hpp"
#include "bridge/script_list.hpp"
#include "bridge/window_interface.hpp"

namespace fendrel::bridge {

// A built-in module; the page bridge only holds it (the modules depend on the bridge, not back).
class EventModule;

// What the page bridge of the application is made of.
struct PageBridgeParts {
    std::string invoke_key;
    std::string request_transport;
    std::shared_ptr<const AccessPolicy> policy;
    CommandHandler application_commands;
    std::optional<base::Url> asset_base;  // the shell's own pages, when served from an address
    PrototypeFreeze freeze_prototype = PrototypeFreeze::off;
    std::shared_ptr<const EmbeddedAssets> assets;
    std::shared_ptr<const bridge::WindowRegistry> windows;
    PlatformProfile platform = this_platform();
};

// The page bridge of the running application: the modules, the dispatcher and the channel
// data, and the per-web-view pieces the web view host installs. Lives for the whole run.
class PageBridge {
  public:
    explicit PageBridge(PageBridgeParts parts);

    base::Result<void> add_module(std::shared_ptr<Module> module);
    // The event module, through which the window layer emits window events; set by the builder.
    void set_events(std::shared_ptr<EventModule> events) { events_ = std::move(events); }
    const std::shared_ptr<EventModule>& events() const { return events_; }

    // The scripts of one web view, after ipc_object_script().
    std::vector<PageScript> page_scripts(std::string window_label, std::string webview_label,
                                         ContentProtocol protocol) const;

    SchemeHandler scheme_handler(std::string webview_label) const;
    MessageHandler message_handler(std::string webview_label) const;
    ContentSchemeHandler content_handler() const;

    const std::string& invoke_key() const { return invoke_key_; }
    const std::string& request_transport() const { return request_transport_; }
    const ModuleRegistry& modules() const { return *modules_; }
    const Dispatcher& dispatcher() const { return *dispatcher_; }
    OriginClassifier& origins() { return *origins_; }
    const std::shared_ptr<ChannelDataQueue>& channels() const { return channels_; }
    const PlatformProfile& platform() const { return platform_; }

  private:
    PlatformProfile platform_;
    std::string invoke_key_;
    std::string request_transport_;
    PrototypeFreeze freeze_prototype_;
    std::shared_ptr<const EmbeddedAssets> assets_;
    std::shared_ptr<const bridge::WindowRegistry> windows_;
    std::shared_ptr<ModuleRegistry> modules_;
    std::shared_ptr<OriginClassifier> origins_;
    std::shared_ptr<ChannelDataQueue> channels_;
    std::shared_ptr<const Dispatcher> dispatcher_;
    std::shared_ptr<EventModule> events_;
};

}  // namespace fendrel::bridge
