/*
 * Builds the parts that all web views share once, in the constructor, and hands them to the
 * handlers made per web view. The dispatcher gets the same registry that add_module fills and
 * page_scripts reads, and the same classifier that origins() exposes. Each handler call returns a
 * new object holding shared pointers to those parts.
 */
#include "bridge/page_bridge.hpp"

namespace fendrel::bridge {

// Members initialize in the order the class declares them, so modules_ and origins_ exist before
// dispatcher_ takes them. invoke_key_ is copied because the dispatcher's initializer moves the
// same string later; a move here would give the dispatcher an emptied key.
PageBridge::PageBridge(PageBridgeParts parts)
    : platform_(parts.platform),
      invoke_key_(parts.invoke_key),
      request_transport_(std::move(parts.request_transport)),
      freeze_prototype_(parts.freeze_prototype),
      assets_(std::move(parts.assets)),
      windows_(std::move(parts.windows)),
      modules_(std::make_shared<ModuleRegistry>()),
      origins_(std::make_shared<OriginClassifier>(std::move(parts.asset_base),
                                                  parts.platform.scheme_form)),
      channels_(std::make_shared<ChannelDataQueue>()),
      dispatcher_(std::make_shared<const Dispatcher>(
          std::move(parts.invoke_key), std::move(parts.policy), modules_,
          std::move(parts.application_commands), origins_)) {}

base::Result<void> PageBridge::add_module(std::shared_ptr<Module> module) {
    return modules_->add(std::move(module));
}

std::vector<PageScript> PageBridge::page_scripts(std::string window_label,
                                                 std::string webview_label,
                                                 ContentProtocol protocol) const {
    return build_script_list(ScriptListOptions{std::move(window_label), std::move(webview_label),
                                               freeze_prototype_, protocol, platform_.os_name},
                             request_transport_, *modules_);
}

SchemeHandler PageBridge::scheme_handler(std::string webview_label) const {
    return SchemeHandler(std::move(webview_label), dispatcher_, windows_);
}

MessageHandler PageBridge::message_handler(std::string webview_label) const {
    return MessageHandler(std::move(webview_label), dispatcher_, channels_, windows_);
}

ContentSchemeHandler PageBridge::content_handler() const {
    return ContentSchemeHandler(assets_);
}

}  // namespace fendrel::bridge
