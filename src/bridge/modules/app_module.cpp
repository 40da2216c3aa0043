/*
 * Answers questions about the application from values fixed at construction, and supplies a module
 * that declines every command under a given name.
 */
#include "bridge/modules/app_module.hpp"

namespace fendrel::bridge {

AppModule::AppModule(AppInfo info) : info_(std::move(info)) {}

std::string_view AppModule::name() const {
    return "app";
}

HandleResult AppModule::handle(InvokeRequest request, Responder responder, const Invocation&) {
    const std::string& command = request.command;
    // Each branch only fills in the answer; it is sent in one place after the chain. An unknown
    // command returns before that, with the responder still unused and fit to give back.
    nlohmann::json answer;
    if (command == "version") {
        answer = info_.version;
    } else if (command == "name") {
        answer = info_.name;
    } else if (command == "sorel_version") {
        answer = info_.bridge_version;
    } else if (command == "identifier") {
        answer = info_.identifier;
    } else if (command == "bundle_type") {
        answer = nullptr;  // the running program cannot tell which installer placed it
    } else if (command == "supports_multiple_windows") {
        answer = true;
    } else {
        return Declined{std::move(responder)};
    }
    std::move(responder)(json_answer(answer));
    return Handled{};
}

CommandlessModule::CommandlessModule(std::string name) : name_(std::move(name)) {}

std::string_view CommandlessModule::name() const {
    return name_;
}

HandleResult CommandlessModule::handle(InvokeRequest, Responder responder, const Invocation&) {
    // Being registered is the whole effect: routing finds the name and reports Declined, where an
    // unregistered name would give ModuleMissing.
    return Declined{std::move(responder)};
}

}  // namespace fendrel::bridge
