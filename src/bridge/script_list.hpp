#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/content_protocol.hpp"
#include "bridge/module.hpp"
#include "bridge/module_registry.hpp"
#include "bridge/platform_profile.hpp"

namespace fendrel::bridge {

using base::ContentProtocol;
enum class PrototypeFreeze { off, on };

struct ScriptListOptions {
    std::string window_label;
    std::string webview_label;
    PrototypeFreeze freeze_prototype = PrototypeFreeze::off;
    ContentProtocol protocol = ContentProtocol::http;
    std::string_view os_name = this_platform().os_name;
};

// The web message channel object `window.ipc` on the engine's own channel; the web view host
// registers it before the list.
std::string_view ipc_object_script(MessageChannel channel = this_platform().message_channel);

// The page bridge of one web view, in the order the scripts must run: marker, request
// transport, metadata, core bundle, then each module's script in registration order.
std::vector<PageScript> build_script_list(const ScriptListOptions& options,
                                          std::string_view request_transport,
                                          const ModuleRegistry& modules);

// A module script body as the immediately invoked function it runs as.
std::string wrap_module_script(std::string_view body);

}  // namespace fendrel::bridge
