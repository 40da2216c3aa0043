// A test build of fendrel.exe whose application cannot be built from valid settings: it adds a
// module under a name the built-in ones already use. Never shipped.
#include <windows.h>

#include "app/settings.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/startup.hpp"
#include "bridge/module.hpp"

namespace {

class SecondWindowModule final : public fendrel::bridge::Module {
  public:
    std::string_view name() const override { return "window"; }
    fendrel::bridge::HandleResult handle(fendrel::bridge::InvokeRequest,
                                         fendrel::bridge::Responder responder,
                                         const fendrel::bridge::Invocation&) override {
        return fendrel::bridge::Declined{std::move(responder)};
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::win32::ApplicationHooks hooks;
    hooks.additional_modules.push_back(std::make_shared<SecondWindowModule>());
    app::win32::run_program(
        [] { return app::construct_builtins(app::win32::load_default_window_icon); },
        std::move(hooks));
}
