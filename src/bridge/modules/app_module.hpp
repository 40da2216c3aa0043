#pragma once

#include <string>
#include <string_view>

#include "bridge/module.hpp"

namespace fendrel::bridge {

// What pages may learn about the application.
struct AppInfo {
    std::string name;
    std::string version;
    std::string identifier;
    // The version of the shell's page bridge, which ships with the application.
    std::string bridge_version;
};

// "app": the application's identity.
class AppModule final : public Module {
  public:
    explicit AppModule(AppInfo info);

    std::string_view name() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

  private:
    AppInfo info_;
};

// A built-in module whose commands this shell does not provide: every call is answered
// "Command <name> not found" by the dispatcher, never "plugin <module> not found".
class CommandlessModule final : public Module {
  public:
    explicit CommandlessModule(std::string name);

    std::string_view name() const override;
    HandleResult handle(InvokeRequest request, Responder responder,
                        const Invocation& invocation) override;

  private:
    std::string name_;
};

}  // namespace fendrel::bridge
