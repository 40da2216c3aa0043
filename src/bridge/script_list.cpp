#include "bridge/script_list.hpp"

#include "bridge/names.hpp"
#include "bridge/script_template.hpp"
#include "page_scripts.hpp"

namespace fendrel::bridge {

std::string_view ipc_object_script(MessageChannel channel) {
    std::string_view text = channel == MessageChannel::webkit ? scripts::ipc_object_webkit_js()
                                                              : scripts::ipc_object_js();
    while (text.ends_with('\n') || text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string wrap_module_script(std::string_view body) {
    // The line break after the body matters: a body ending in a "//" comment would otherwise
    // swallow the closing "})();".
    return "(function () {\n" + std::string(body) + "\n})();";
}

std::vector<PageScript> build_script_list(const ScriptListOptions& options,
                                          std::string_view request_transport,
                                          const ModuleRegistry& modules) {
    std::vector<PageScript> list;
    list.push_back({std::string(scripts::marker_js()), FrameScope::main_frame_only});
    list.push_back({std::string(request_transport), FrameScope::main_frame_only});
    list.push_back(
        {fill_template(scripts::metadata_js(),
                       {
                           {"__TEMPLATE_window_label__", script_value(options.window_label)},
                           {"__TEMPLATE_webview_label__", script_value(options.webview_label)},
                       }),
         FrameScope::main_frame_only});
    const bool freeze = options.freeze_prototype == PrototypeFreeze::on;
    const bool https = options.protocol == ContentProtocol::https;
    list.push_back(
        {fill_template(
             scripts::core_js(),
             {
                 {"__RAW_freeze_prototype__", freeze ? "Object.freeze(Object.prototype)" : ""},
                 {"__TEMPLATE_pattern__",
                  script_value(nlohmann::json::object({{"pattern", "brownfield"}}))},
                 {"__TEMPLATE_os_name__", script_value(std::string(options.os_name))},
                 {"__TEMPLATE_protocol__", script_value(https ? "https" : "http")},
             }),
         FrameScope::main_frame_only});
    for (PageScript& module_script : modules.page_scripts()) {
        list.push_back({wrap_module_script(module_script.text), module_script.frames});
    }
    return list;
}

}  // namespace fendrel::bridge
