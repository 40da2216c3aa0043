// A test build of fendrel.exe whose application cannot be built from valid settings: it adds a
// module under a name the built-in ones already use. Never shipped.
#include <windows.h>

#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/win32_shell.hpp"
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
    app::ApplicationHooks hooks;
    hooks.additional_modules.push_back(std::make_shared<SecondWindowModule>());
    app::run_program([] { return app::construct_builtins(app::win32::load_default_window_icon); },
                     app::win32::shell_maker({}), std::move(hooks));
}
